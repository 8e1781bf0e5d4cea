// A whole run with ZELKORA_CHARSET=cp437, as a BBS terminal that expects raw code page 437
// bytes sees it: glyphs go out as single bytes, typed bytes of 128 and above are their
// code page 437 codes, byte 127 is Del, and VELTRANE.INI keeps the codes byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "e2e/pty_harness.h"
#include "support/run_fixture.h"

namespace zelkora {
namespace {

TEST(Cp437Run, GlyphsGoOutAsSingleBytesAndTypedCodesReachTheFile) {
  PtyHarness h;
  h.SetEnv("ZELKORA_CHARSET", "cp437");
  SettingsImage lines = TypicalRunLines();
  lines[3] = "C:\\\x82T\\";  // é
  h.WriteIni(IniBytes(lines));
  h.Start();
  auto answer = [&](int row, int column, std::string_view keys) {
    ASSERT_TRUE(h.WaitUntil([&] {
      return h.CursorVisible() && h.CursorPos() == std::pair{row, column};
    })) << "no answer read at row "
        << row << " column " << column << "\n"
        << h.ScreenDump();
    h.Type(keys);
  };
  answer(21, 73, "\r");
  // Left onto the 2, then byte 127: Del takes the 2 (as Backspace it would take the 1).
  answer(5, 33,
         "12\x1b[D\x7f"
         "3\r");
  answer(6, 40, "\r");
  answer(6, 41, "d:\\\x82\r");
  answer(6, 44, "\r");
  answer(21, 58, "x\r");
  ASSERT_TRUE(h.WaitForText(1, 25, " VELTRANE.INI Created/Updated! ")) << h.ScreenDump();
  // The wait counts only keys pressed after it began: once, when the program waits in poll.
  ASSERT_TRUE(h.WaitPolling()) << h.ScreenDump();
  h.Type(" ");
  ASSERT_EQ(h.WaitForExit(), 0);

  const std::string& output = h.RawOutput();
  EXPECT_NE(output.find("C:\\\x82T\\"), std::string::npos) << "the old entry, byte for byte";
  EXPECT_NE(output.find('\xFB'), std::string::npos) << "door 1's mark";
  EXPECT_EQ(output.find("\xE2\x88\x9A"), std::string::npos) << "no UTF-8 for the mark";
  EXPECT_EQ(output.find("\xC3\xA9"), std::string::npos) << "no UTF-8 for é";
  lines[1] = "VELT13";
  lines[4] = "D:\\\x82\\";
  EXPECT_EQ(h.IniFile(), IniBytes(lines));
}

}  // namespace
}  // namespace zelkora
