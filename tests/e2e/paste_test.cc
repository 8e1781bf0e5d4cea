// Pastes on a terminal that marks them (bracketed paste): turned on with the first frame,
// off at every end and back on after a stop, never on a terminal without it or in the
// plain lines; and a refused paste that ends at its end marker.
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/pty_harness.h"
#include "e2e/terminal_fixture.h"

namespace zelkora {
namespace {

using PasteTest = TerminalTest;

constexpr char MarksOn[] = "\x1b[?2004h";
constexpr char MarksOff[] = "\x1b[?2004l";

bool Has(const std::string& bytes, const char* sequence) {
  return bytes.find(sequence) != std::string::npos;
}

// The typical first run, with 300 digits pasted at the CFG question and the Z behind them
// written at once: the refusal ends at the paste's end marker, whenever the Z is read.
TEST_F(PasteTest, ARefusedPasteAtTheCfgQuestionEndsAtItsEndMarkerAndAZTypedAfterItIsEntered) {
  h.SetEnv("TERM", "xterm-256color");
  h.Start();
  Run({FirstRun.begin(), FirstRun.begin() + 6});
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(CfgQuestion).has_value(); }));
  ASSERT_TRUE(h.MarksPastes());
  std::string digits;
  for (int i = 0; i < 300; ++i) digits += static_cast<char>('0' + i % 10);
  const int bells = h.Bells();
  h.Paste(digits);
  h.Type("Z\r");
  Run({FirstRun.begin() + 7, FirstRun.end() - 1});
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(Completed).has_value(); })) << h.ScreenDump();
  EXPECT_EQ(h.Bells() - bells, 1);
  EXPECT_EQ(PressKeyAtTheKeyWait(" "), 0);
  const std::optional<std::string> ini = h.IniFile();
  ASSERT_TRUE(ini.has_value());
  std::string stored = "|";
  stored += digits.substr(0, 240);
  stored += "Z|";
  EXPECT_TRUE(Has(*ini, stored.c_str())) << *ini;
  EXPECT_FALSE(h.MarksPastes());
  ExpectTerminalRestored();
}

struct MarksCase {
  const char* Name;
  const char* Term;
  std::vector<std::string> Args;
  std::string EndKeys;  // typed at the first question; empty: SIGTERM instead
  bool KeyWait;         // the end waits for a key
  int Status;
  bool Marks;
};

class PasteMarksTest : public PasteTest, public testing::WithParamInterface<MarksCase> {};

TEST_P(PasteMarksTest, AreOnFromTheFirstFrameAndOffAtTheEndWhereTheTerminalHasThem) {
  const MarksCase& c = GetParam();
  h.SetEnv("TERM", c.Term);
  h.Start(c.Args);
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(Question).has_value(); })) << h.ScreenDump();
  EXPECT_EQ(h.MarksPastes(), c.Marks);
  if (c.EndKeys.empty()) {
    h.Signal(SIGTERM);
  } else {
    h.Type(c.EndKeys);
  }
  if (c.KeyWait) {
    ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(KeyWait).has_value(); })) << h.ScreenDump();
    EXPECT_EQ(PressKeyAtTheKeyWait(), c.Status);
  } else {
    EXPECT_EQ(h.WaitForExit(), c.Status);
  }
  EXPECT_FALSE(h.MarksPastes());
  EXPECT_EQ(Has(h.RawOutput(), MarksOn), c.Marks);
  EXPECT_EQ(Has(h.RawOutput(), MarksOff), c.Marks);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PasteMarksTest,
    testing::Values(MarksCase{"Xterm", "xterm-256color", {}, "n\r", false, 0, true},
                    MarksCase{"TmuxBreak", "tmux-256color", {}, "\x03", true, 0, true},
                    MarksCase{"XtermSignal", "xterm-256color", {}, "", false, 128 + SIGTERM, true},
                    MarksCase{"NoMarksInTheEntry", "screen-256color", {}, "n\r", false, 0, false},
                    MarksCase{"Plain", "xterm-256color", {"--plain"}, "n\r", false, 0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A stop gives the terminal back without the marks and the continue turns them on again.
TEST_F(PasteTest, AStopTurnsTheMarksOffAndTheContinueOnAgain) {
  h.RunAsSessionLeader();
  h.Start();
  // Once the terminal's answers to the first frame are in: keys typed and echoed.
  Run({{Question, "\r"}, {NodeIdQuestion, "12"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12"));
  const std::size_t before = h.RawOutput().size();
  h.Signal(SIGTSTP);
  ASSERT_TRUE(h.WaitUntil([&] {
    const std::string after = h.RawOutput().substr(before);
    const std::size_t off = after.find(MarksOff);
    return off != std::string::npos && after.find(MarksOn, off) != std::string::npos &&
           after.find(NodeIdQuestion, off) != std::string::npos;
  })) << h.RawOutput().substr(before);
  EXPECT_TRUE(h.MarksPastes());
  h.Type("3\r");
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(InboundQuestion).has_value(); }));
  h.Type("@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
  EXPECT_FALSE(h.MarksPastes());
  ExpectTerminalRestored();
}

}  // namespace
}  // namespace zelkora
