// The program against the terminal around its screens: a stop that never happens, what the
// signal ends and every other end leave, windows too small and too large, locale, charset
// and TERM, the Esc wait, the options, and standard output that cannot be written.
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "e2e/pty_harness.h"
#include "e2e/terminal_fixture.h"
#include "support/run_fixture.h"

namespace zelkora {
namespace {

// The bytes the program wrote since a given point.
std::string Since(const PtyHarness& h, std::size_t at) {
  return h.RawOutput().substr(std::min(at, h.RawOutput().size()));
}

bool HasHighBytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

using FitTest = TerminalTest;

// As the pane command of tmux or under ssh -t the process group is orphaned: the kernel
// drops the stop, and the program must take raw mode back by itself.
TEST_F(FitTest, AStopDroppedInAnOrphanedGroupTakesRawModeBackAndRepaints) {
  h.RunAsSessionLeader();
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "12"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12"));
  const std::size_t before = h.RawOutput().size();
  h.Signal(SIGTSTP);
  // The restore, then the set-up and a whole new frame.
  ASSERT_TRUE(h.WaitUntil([&] {
    std::string after = Since(h, before);
    std::size_t restore = after.find("\x1b[?7h");
    return restore != std::string::npos &&
           after.find(NodeIdQuestion, restore) != std::string::npos &&
           after.find("\x1b[?7l", restore) != std::string::npos;
  })) << Since(h, before);
  EXPECT_TRUE(h.WaitUntil([&] { return !SameTermios(h.TermiosBefore(), h.TermiosNow()); }))
      << "raw mode is back: " << DescribeTermios(h.TermiosNow());
  // Keys are raw again: no echo by the terminal, no line buffering.
  h.Type("3");
  ASSERT_TRUE(h.WaitForText(5, 33, "123 ")) << h.ScreenDump();
  EXPECT_TRUE(h.WaitUntil([&] { return h.CursorPos() == std::pair{5, 36}; })) << h.ScreenDump();
  h.Type("\r");
  ASSERT_TRUE(h.WaitForText(6, 1, InboundQuestion)) << h.ScreenDump();
  h.Type("@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
  ExpectTerminalRestored();
}

// The shell's "Terminated" goes on a line of its own below the program's cursor, in the
// colours in force, and leaves the answer as it was.
class SignalEndTest : public FitTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalEndTest, LeavesTheCursorOnTheRowBelowTheEditingPositionInTheColoursInForce) {
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "12345"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12345"));
  h.Type("\x02");  // Ctrl-B: back to the start of the word, the cursor on "1"
  ASSERT_TRUE(h.WaitUntil([&] { return h.CursorPos() == std::pair{5, 33}; }));
  h.Signal(GetParam());
  EXPECT_EQ(h.WaitForExit(), 128 + GetParam());
  EXPECT_EQ(h.CursorPos(), (std::pair{6, 1}));
  EXPECT_TRUE(h.CursorVisible());
  h.WriteAsShell("Terminated");
  EXPECT_EQ(h.RowText(6).substr(0, 10), "Terminated");
  EXPECT_EQ(h.RowText(5).substr(32, 6), "12345 ");
  EXPECT_EQ(h.Cell(6, 1).Fg, 15) << "the answer's colours, 15 on 0";
  EXPECT_EQ(h.Cell(6, 1).Bg, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(FitTest, TheCursorIsHiddenBeforeTheFirstFrameIsDrawn) {
  h.Start();
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(Question).has_value(); }));
  const std::string& raw = h.RawOutput();
  const std::size_t hide = raw.find("\x1b[?25l");
  const std::size_t title = raw.find("TAMBROK");
  ASSERT_NE(hide, std::string::npos);
  ASSERT_NE(title, std::string::npos);
  EXPECT_LT(hide, title);
  EXPECT_LT(hide, raw.find("\x1b[2J")) << "hidden before the screen is erased";
  EXPECT_GT(raw.find("\x1b[?25h", hide), raw.find("<Y/n>")) << "shown after the frame";
  h.Type("n\r");
  EXPECT_EQ(h.WaitForExit(), 0);
}

// The colours the shell goes on in are the model's colours in force, not the last drawn.
struct ColourEnd {
  const char* Name;
  std::vector<Step> Steps;
  bool KeyWait;
  int Fg;  // ANSI palette index
};

class ColourEndTest : public FitTest, public ::testing::WithParamInterface<ColourEnd> {};

TEST_P(ColourEndTest, TheTerminalIsLeftInTheColoursInForce) {
  h.WriteIni(EarlierIni());
  h.Start();
  Run(GetParam().Steps);
  if (GetParam().KeyWait) {
    ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(KeyWait).has_value(); }));
    ASSERT_EQ(PressKeyAtTheKeyWait(), 0);
  } else {
    ASSERT_EQ(h.WaitForExit(), 0);
  }
  h.WriteAsShell("$ ");
  auto [row, column] = h.CursorPos();
  PtyCell prompt = h.Cell(row, column - 2);
  EXPECT_EQ(prompt.Code, '$') << h.ScreenDump();
  EXPECT_EQ(prompt.Fg, GetParam().Fg);
  EXPECT_EQ(prompt.Bg, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ColourEndTest,
    ::testing::Values(
        // Ctrl-C at the node ID: the answer's 15 on 0, not the key wait's 14 on 0 cells.
        ColourEnd{"CtrlCAtTheNodeId", {{Question, "\r"}, {NodeIdQuestion, "ab\x03"}}, true, 15},
        // "n" at the question: its yellow (PC 14, ANSI 11).
        ColourEnd{"NoAtTheQuestion", {{Question, "n\r"}}, false, 11},
        ColourEnd{"AtSignOnTheDoorScreen",
                  {{Question, "\r"},
                   {NodeIdQuestion, "\r"},
                   {InboundQuestion, "\r"},
                   {OutboundQuestion, "\r"},
                   {LogQuestion, "\r"},
                   {"Enter an X when you have finished ", "@\r"}},
                  false,
                  15},
        ColourEnd{"CompleteRun",
                  {{Question, "\r"},
                   {NodeIdQuestion, "\r"},
                   {InboundQuestion, "\r"},
                   {OutboundQuestion, "\r"},
                   {LogQuestion, "\r"},
                   {"Enter an X when you have finished ", "x\r"},
                   {Completed, " "}},
                  false,
                  7}),
    [](const auto& info) { return info.param.Name; });

TEST_F(FitTest, KeysTypedIntoATooSmallWindowWaitAndActOnceItIsLargeEnough) {
  h.SetSize(20, 30);
  h.Start();
  ASSERT_TRUE(h.WaitForText(1, 1, "Please make this window at    ")) << h.ScreenDump();
  EXPECT_TRUE(h.WaitForText(2, 1, "least 80 x 24                 ")) << h.ScreenDump();
  h.Type("\r");  // the instruction screen's Enter, typed blind
  h.Type("77");
  EXPECT_TRUE(h.WaitQuiet(300));
  EXPECT_FALSE(h.FindText("Veltrane").has_value()) << h.ScreenDump();
  EXPECT_TRUE(h.Running());
  h.Resize(25, 80);
  ASSERT_TRUE(h.WaitForText(5, 1, NodeIdQuestion)) << h.ScreenDump();
  ASSERT_TRUE(h.WaitForText(5, 33, "77")) << "the keys acted in order";
  h.Type("\x15@\r");  // Ctrl-U erases the answer
  EXPECT_EQ(h.WaitForExit(), 0);
  ExpectTerminalRestored();
}

TEST_F(FitTest, ACtrlCInATooSmallWindowBreaksAtOnceAndTheEndLeavesACleanLine) {
  h.WriteIni(EarlierIni());
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "AB"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "AB"));
  h.Resize(20, 30);
  ASSERT_TRUE(h.WaitForText(1, 1, "Please make this window at")) << h.ScreenDump();
  h.Type("C\x03");
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText("Hit any key to").has_value(); }))
      << h.ScreenDump();
  EXPECT_TRUE(h.WaitForText(3, 1, "*Break*")) << h.ScreenDump();
  EXPECT_TRUE(h.WaitForText(4, 1, "Hit any key to return to syste")) << h.ScreenDump();
  EXPECT_TRUE(h.WaitForText(5, 1, "m ")) << "wrapped, never overprinted\n" << h.ScreenDump();
  ASSERT_EQ(PressKeyAtTheKeyWait(), 0);
  auto [row, column] = h.CursorPos();
  EXPECT_EQ(column, 1);
  EXPECT_EQ(h.RowText(row), std::string(30, ' ')) << h.ScreenDump();
  EXPECT_EQ(h.IniFile(), EarlierIni());
  EXPECT_TRUE(SameTermios(h.TermiosBefore(), h.TermiosNow()));
}

TEST_F(FitTest, ASignalInATooSmallWindowLeavesACleanLineBelowTheNotice) {
  h.SetSize(10, 20);
  h.Start();
  ASSERT_TRUE(h.WaitForText(1, 1, "Please make this")) << h.ScreenDump();
  h.Signal(SIGTERM);
  EXPECT_EQ(h.WaitForExit(), 128 + SIGTERM);
  auto [row, column] = h.CursorPos();
  EXPECT_EQ(column, 1);
  EXPECT_EQ(h.RowText(row), std::string(20, ' ')) << h.ScreenDump();
  EXPECT_EQ(h.RowText(row - 1).substr(0, 3), "24 ") << h.ScreenDump();  // "...80 x" / "24"
}

// The first cell outside the 80 x 25 screen that is not a blank in the terminal's default
// colours, described; empty when there is none.
std::string OutsideFault(const PtyHarness& h) {
  for (int row = 1; row <= h.Rows(); ++row) {
    for (int column = 1; column <= h.Columns(); ++column) {
      if (row <= ScreenRows && column <= ScreenColumns) continue;
      const PtyCell cell = h.Cell(row, column);
      if (cell.Code != ' ' || !cell.DefaultFg || !cell.DefaultBg || cell.Reverse) {
        return std::to_string(row) + "," + std::to_string(column) + ": " + cell.Describe();
      }
    }
  }
  return {};
}

bool OutsideIsBlank(const PtyHarness& h) {
  return OutsideFault(h).empty();
}

// A typical run in a 100 x 30 window, started there or grown from 80 x 25, with bce
// (xterm) and without (tmux): each cell beyond the screen stays a blank in the terminal's
// default colours, after every piece of output however the terminal splits the writes, and
// on every screen of the run once its question shows.
struct WideCase {
  const char* Name;
  const char* Term;
  bool Grown;
};

class WideWindowTest : public FitTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideWindowTest, NothingOutsideTheScreenIsEverPainted) {
  h.SetEnv("TERM", GetParam().Term);
  if (!GetParam().Grown) h.SetSize(30, 100);
  std::string fault;
  // libvterm fills the cells a resize adds in its pen of the moment: they count from the
  // program's first erase after the resize on.
  std::optional<std::size_t> resized_at;
  auto erased_since_resize = [&] {
    return !resized_at || Since(h, *resized_at).find("\x1b[2J") != std::string::npos;
  };
  auto check = [&](const std::string& moment) {
    if (!fault.empty() || !erased_since_resize()) return;
    const std::string found = OutsideFault(h);
    if (!found.empty()) fault = moment + ": " + found;
  };
  h.OnEachOutput([&] { check("output"); });
  h.Start();
  for (std::size_t step = 0; step < FirstRun.size(); ++step) {
    if (GetParam().Grown && step == 2) {
      // Grown while the program waits for a key, not in the middle of a frame.
      ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(InboundQuestion).has_value(); }));
      ASSERT_TRUE(h.WaitQuiet());
      resized_at = h.RawOutput().size();
      h.Resize(30, 100);
      ASSERT_TRUE(h.WaitUntil(erased_since_resize)) << "no erase after the resize";
    }
    const Step& next = FirstRun[step];
    ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(next.WaitFor).has_value(); }))
        << "waiting for \"" << next.WaitFor << "\"\n"
        << h.ScreenDump();
    check(next.WaitFor);
    h.Type(next.Keys);
  }
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  check("the end");
  EXPECT_EQ(fault, "") << h.ScreenDump();
  EXPECT_EQ(h.IniFile().value_or("").substr(0, 9), "VELT123\r\n");
}

INSTANTIATE_TEST_SUITE_P(Windows, WideWindowTest,
                         ::testing::Values(WideCase{"Xterm", "xterm-256color", false},
                                           WideCase{"Tmux", "tmux-256color", false},
                                           WideCase{"XtermGrown", "xterm-256color", true},
                                           WideCase{"TmuxGrown", "tmux-256color", true}),
                         [](const auto& info) { return info.param.Name; });

// Colour codes (SGR 30-49, 90-107) in the bytes, and whether an erase (EL, ED, ECH) was
// sent while reverse video was on.
struct Attributes {
  bool Colours = false;
  bool ErasedInReverse = false;
};
Attributes AttributesSent(std::string_view bytes) {
  Attributes sent;
  bool reverse = false;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end == bytes.size()) break;
    const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    const char final_byte = bytes[end];
    if (final_byte == 'm') {
      std::size_t start = 0;
      for (;;) {
        const std::size_t semicolon = parameters.find(';', start);
        const std::string number(parameters.substr(start, semicolon - start));
        const int n = number.empty() ? 0 : std::stoi(number);
        if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) sent.Colours = true;
        if (n == 0 || n == 27) reverse = false;
        if (n == 7) reverse = true;
        if (semicolon == std::string_view::npos) break;
        start = semicolon + 1;
      }
    } else if ((final_byte == 'K' || final_byte == 'J' || final_byte == 'X') && reverse) {
      sent.ErasedInReverse = true;
    }
  }
  return sent;
}

// A terminal without colours (terminfo), or NO_COLOR: the screens in bold and reverse video,
// no colour code, the same file. A TERM without an entry, or an empty NO_COLOR, keeps them.
struct MonochromeCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Env;
  bool Colours;
};

class MonochromeTest : public FitTest, public ::testing::WithParamInterface<MonochromeCase> {};

TEST_P(MonochromeTest, ShowsTheScreensInAttributesOrInColours) {
  for (const auto& [name, value] : GetParam().Env) h.SetEnv(name, value);
  h.Start();
  Run({FirstRun.begin(), FirstRun.begin() + 1});
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(NodeIdQuestion).has_value(); }));
  ASSERT_TRUE(h.WaitQuiet());
  // The title bar: blue on a colour terminal, reverse video without colours.
  for (int column : {1, 40, 80}) {
    const PtyCell title = h.Cell(1, column);
    EXPECT_EQ(title.Reverse, !GetParam().Colours) << column << " " << title.Describe();
    EXPECT_EQ(title.Bg, GetParam().Colours ? 4 : -1) << column << " " << title.Describe();
  }
  EXPECT_FALSE(h.Cell(5, 1).Reverse) << "text on black is plain";
  bool bold = false;
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) bold = bold || h.Cell(row, column).Bold;
  }
  EXPECT_EQ(bold, !GetParam().Colours) << "bright text is bold";
  Run({FirstRun.begin() + 1, FirstRun.end()});
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  const Attributes sent = AttributesSent(h.RawOutput());
  EXPECT_EQ(sent.Colours, GetParam().Colours);
  EXPECT_FALSE(sent.ErasedInReverse) << "reverse video need not survive an erase";
  EXPECT_EQ(h.IniFile().value_or("").substr(0, 9), "VELT123\r\n");
  ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, MonochromeTest,
    ::testing::Values(
        MonochromeCase{"Vt100", {{"TERM", "vt100"}}, false},
        MonochromeCase{"XtermMono", {{"TERM", "xterm-mono"}}, false},
        MonochromeCase{"NoColor", {{"NO_COLOR", "1"}}, false},
        MonochromeCase{"NoColorEmpty", {{"NO_COLOR", ""}}, true},
        MonochromeCase{"NoColorWithoutAnEntry", {{"TERM", "ansi-bbs"}, {"NO_COLOR", "yes"}}, false},
        MonochromeCase{"NoTerminfoEntry", {{"TERM", "ansi-bbs"}}, true}),
    [](const auto& info) { return info.param.Name; });

TEST_F(FitTest, ALargerWindowIsClearedWholeAtTheFirstFrameAfterAResizeAndAtTheEnd) {
  h.SetSize(30, 100);
  std::string stale;
  for (int row = 1; row <= 30; ++row) stale += std::string(99, 'x') + "\r\n";
  h.WriteAsShell(stale);
  h.Start();
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(Question).has_value(); }));
  EXPECT_TRUE(h.WaitUntil([&] { return OutsideIsBlank(h); })) << h.ScreenDump();

  // Another program writes beside the screen; a resize repaints and clears it away.
  h.WriteAsShell("\x1b[28;90Hstale\x1b[3;85Hstale");
  ASSERT_FALSE(OutsideIsBlank(h));
  h.Resize(32, 110);
  EXPECT_TRUE(h.WaitUntil([&] { return OutsideIsBlank(h); })) << h.ScreenDump();
  EXPECT_TRUE(h.FindText(Question).has_value());

  h.WriteAsShell("\x1b[31;100Hstale");
  h.Type("n\r");
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_TRUE(OutsideIsBlank(h)) << h.ScreenDump();
  EXPECT_EQ(h.CursorPos(), (std::pair{1, 1}));
}

// LANG=C: an 8-bit terminal. No byte of 0x80 or above reaches it (0x9A of √'s UTF-8 is a
// C1 control that xterm answers), and Latin-1 keys read as their code page 437 letters.
TEST_F(FitTest, ANonUtf8LocaleGetsAsciiStandInsAndLatin1Keys) {
  h.SetEnv("LANG", "C");
  h.WriteIni(EarlierIni());
  h.Start();
  Run({{Question, "\r"},
       {NodeIdQuestion,
        "1\xe9\x9a"
        "2\r"},
       {InboundQuestion, "\r"},
       {OutboundQuestion, "\r"},
       {LogQuestion, "\r"},
       {"Enter an X when you have finished ", ""}});
  auto pebble = h.FindText("Pebble");
  ASSERT_TRUE(pebble.has_value()) << h.ScreenDump();
  EXPECT_NE(h.RowText(pebble->first).find('*'), std::string::npos) << "the mark as *";
  EXPECT_EQ(h.Bells(), 1) << "the C1 byte has no key";
  h.Type("x\r");
  Run({{Completed, " "}});
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_FALSE(HasHighBytes(h.RawOutput()));
  ASSERT_TRUE(h.IniFile().has_value());
  EXPECT_EQ(h.IniFile()->substr(0, 9),
            "VELT1\x82"
            "2\r\n")
      << "é is code 130";
}

struct CharsetCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Env;
  bool Utf8;
};

class CharsetTest : public FitTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(CharsetTest, TheLocaleOrZelkoraCharsetDecidesHowGlyphsGoOut) {
  for (const auto& [name, value] : GetParam().Env) h.SetEnv(name, value);
  h.WriteIni(EarlierIni());
  h.Start();
  Run({{Question, "\r"},
       {NodeIdQuestion, "\r"},
       {InboundQuestion, "\r"},
       {OutboundQuestion, "\r"},
       {LogQuestion, "\r"},
       {"Enter an X when you have finished ", "@\r"}});
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(h.RawOutput().find("\xe2\x88\x9a") != std::string::npos, GetParam().Utf8);
  EXPECT_EQ(HasHighBytes(h.RawOutput()), GetParam().Utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CharsetTest,
    ::testing::Values(CharsetCase{"LangUtf8", {{"LANG", "en_US.UTF-8"}}, true},
                      CharsetCase{"LangUtf8NotInstalled", {{"LANG", "xx_YY.utf8"}}, true},
                      CharsetCase{"LangC", {{"LANG", "C"}}, false},
                      CharsetCase{"LcAllWins", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, false},
                      CharsetCase{"LcCtypeWins", {{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, true},
                      CharsetCase{"CharsetOverridesTheLocale",
                                  {{"LANG", "C"}, {"ZELKORA_CHARSET", "UTF-8"}},
                                  true},
                      CharsetCase{"AsciiByName", {{"ZELKORA_CHARSET", "Ascii"}}, false}),
    [](const auto& info) { return info.param.Name; });

// Refused before anything: one line on standard error (the terminal here), no sequence,
// the modes and VELTRANE.INI untouched.
struct RefusalCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Env;
  std::vector<std::string> Unset;
  int Status;
  std::vector<std::string> Args = {};
  std::string Says = "zelkora: ";  // the line's start
};

class RefusalTest : public FitTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, WritesOneLineAndNoSequence) {
  for (const auto& [name, value] : GetParam().Env) h.SetEnv(name, value);
  for (const auto& name : GetParam().Unset) h.UnsetEnv(name);
  h.WriteIni(EarlierIni());
  h.Start(GetParam().Args);
  ASSERT_EQ(h.WaitForExit(), GetParam().Status);
  const std::string& out = h.RawOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_EQ(out.rfind(GetParam().Says, 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_TRUE(out.ends_with("\r\n")) << out;
  EXPECT_TRUE(SameTermios(h.TermiosBefore(), h.TermiosNow()));
  EXPECT_EQ(h.IniFile(), EarlierIni());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RefusalTest,
    ::testing::Values(RefusalCase{"BadCharset", {{"ZELKORA_CHARSET", "latin1"}}, {}, 2},
                      // The tail is read as typed keys are: it must have code page 437 characters.
                      RefusalCase{"TailWithoutCodePage437",
                                  {},
                                  {},
                                  2,
                                  {"c:\\hub\xE2\x82\xAC"},
                                  "zelkora: the command line holds U+20AC"},
                      RefusalCase{"TailOfLatin1UnderAUtf8Locale",
                                  {},
                                  {},
                                  2,
                                  {"c:\\h\xE9"},
                                  "zelkora: the command line is not UTF-8 text (byte 0xE9)"}),
    [](const auto& info) { return info.param.Name; });

// The rest of the TERM cases run, each with the cursor shapes its terminal takes.
struct TermCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Env;
  std::vector<std::string> Unset;
  std::string Overwrite;            // the answer's cursor shape
  std::string Insert;               // after Ins
  std::string Normal;               // at the end; empty: nothing
  std::vector<std::string> Absent;  // never sent
};

class TermTest : public FitTest, public ::testing::WithParamInterface<TermCase> {};

TEST_P(TermTest, RunsWithTheCursorShapesOfItsTerminal) {
  for (const auto& [name, value] : GetParam().Env) h.SetEnv(name, value);
  for (const auto& name : GetParam().Unset) h.UnsetEnv(name);
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, ""}});
  ASSERT_TRUE(h.WaitUntil([&] { return h.CursorVisible(); }));
  std::size_t insert_at = h.RawOutput().size();
  h.Type("\x1b[2~");  // Ins
  // Acted on before the "@" comes, or both could be read at once; where Ins sends nothing,
  // a pause is all there is to wait for.
  if (!GetParam().Insert.empty()) {
    EXPECT_TRUE(h.WaitUntil(
        [&] { return Since(h, insert_at).find(GetParam().Insert) != std::string::npos; }));
  } else {
    EXPECT_TRUE(h.WaitQuiet(200));
  }
  h.Type("@\r");
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  const std::string& raw = h.RawOutput();
  if (!GetParam().Overwrite.empty()) {
    EXPECT_NE(raw.substr(0, insert_at).find(GetParam().Overwrite), std::string::npos);
  }
  if (!GetParam().Insert.empty()) {
    EXPECT_NE(Since(h, insert_at).find(GetParam().Insert), std::string::npos);
  }
  if (!GetParam().Normal.empty()) {
    EXPECT_NE(Since(h, insert_at).find(GetParam().Normal), std::string::npos);
  }
  for (const std::string& absent : GetParam().Absent) {
    EXPECT_EQ(raw.find(absent), std::string::npos) << absent;
  }
  ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TermTest,
    ::testing::Values(
        // libvterm reports its own shape as 1 (a blinking block): that comes back.
        TermCase{"Xterm",
                 {{"TERM", "xterm-256color"}},
                 {},
                 "\x1b[4 q",
                 "\x1b[2 q",
                 "\x1b[1 q",
                 {"\x1b[?2c", "\x1b[0 q"}},
        // No DECSCUSR at all where terminfo has no Ss; the Linux console has its own codes.
        TermCase{"LinuxConsole",
                 {{"TERM", "linux"}},
                 {},
                 "\x1b[?2c",
                 "\x1b[?4c",
                 "\x1b[?0c",
                 {"\x1b[4 q", "\x1b[2 q", "\x1b[0 q", "\x1bP"}},
        TermCase{"Vt100WithoutSs",
                 {{"TERM", "vt100"}},
                 {},
                 "",
                 "",
                 "",
                 {"\x1b[4 q", "\x1b[2 q", "\x1b[0 q", "\x1bP"}},
        // Not asked without an entry that says it has DECSCUSR: the fallback.
        TermCase{"NoTerminfoEntry",
                 {{"TERM", "ansi-bbs"}},
                 {},
                 "\x1b[4 q",
                 "\x1b[2 q",
                 "\x1b[0 q",
                 {"\x1bP"}},
        TermCase{"UnsetWithACharset",
                 {{"ZELKORA_CHARSET", "utf8"}},
                 {"TERM"},
                 "\x1b[4 q",
                 "\x1b[2 q",
                 "\x1b[0 q",
                 {"\x1bP"}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(FitTest, ADumbTermPlaysNoPartWhenOutputIsNotATerminal) {
  h.SetEnv("TERM", "dumb");
  h.RedirectStdout();
  h.Start();
  ASSERT_TRUE(h.WaitUntil([&] { return h.StdoutFile().find("<Y/n>") != std::string::npos; }));
  h.Type("n\r");
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_NE(h.StdoutFile().find("<Y/n>"), std::string::npos);
}

// An arrow key split over a slow link: its Esc waits ESCDELAY ms for the rest. The longest
// delay there is, so that even a harness held up on a loaded machine sends the rest in time.
TEST_F(FitTest, EscDelaySetsHowLongAnEscWaitsForTheRestOfItsSequence) {
  h.SetEnv("ESCDELAY", "10000");
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "12"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12"));
  h.Type("\x1b");
  h.WaitUntil([] { return false; }, 150);  // the link's delay, longer than the default 100 ms
  h.Type("[D");
  h.Type("X");
  ASSERT_TRUE(h.WaitForText(5, 33, "1X ")) << "Left, then X over the 2\n" << h.ScreenDump();
  h.Type("@\r");
  Run({{InboundQuestion, "@\r"}});
  EXPECT_EQ(h.WaitForExit(), 0);
}

TEST_F(FitTest, AShortEscDelayTakesALoneEscAsTheEscKey) {
  h.SetEnv("ESCDELAY", "10");
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "12"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12"));
  h.Type("\x1b");
  // The rest only once the lone Esc has acted: a fixed pause could end before a program held
  // up on a loaded machine had read the Esc, and then the rest would join it.
  ASSERT_TRUE(h.WaitForText(5, 33, "  ")) << "Esc erased the answer\n" << h.ScreenDump();
  h.Type("[D");
  ASSERT_TRUE(h.WaitForText(5, 33, "[D ")) << "then the rest is text\n" << h.ScreenDump();
  h.Type("\x15@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
}

struct OptionCase {
  const char* Name;
  std::vector<std::string> Args;
  int Status;
  bool UsageOnStdout;      // else on standard error
  std::string Wrong = "";  // standard error's first line, before the usage
};

class OptionTest : public FitTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTest, AnswersWithoutARun) {
  h.RedirectStdout();
  h.Start(GetParam().Args);
  ASSERT_EQ(h.WaitForExit(), GetParam().Status);
  const std::string out = h.StdoutFile();
  const std::string err = h.RawOutput();
  EXPECT_EQ(out.find("usage: zelkora") != std::string::npos, GetParam().UsageOnStdout) << out;
  EXPECT_EQ(err.find("usage: zelkora") != std::string::npos, !GetParam().UsageOnStdout) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
  if (!GetParam().UsageOnStdout) {
    EXPECT_EQ(err.rfind(GetParam().Wrong + "\r\nusage: zelkora", 0), 0u) << err;
  }
  EXPECT_FALSE(h.IniFile().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Tails, OptionTest,
    ::testing::Values(
        OptionCase{"Help", {"--help"}, 0, true}, OptionCase{"ShortHelp", {"-h"}, 0, true},
        OptionCase{"HelpWithBlanks", {"  --help  "}, 0, true},
        OptionCase{"SlashQuestionMark", {"/?"}, 0, true},
        OptionCase{"Mistyped", {"--hlep"}, 2, false, "zelkora: unknown option '--hlep'"},
        OptionCase{"UpperCase", {"--HELP"}, 2, false, "zelkora: unknown option '--HELP'"},
        OptionCase{"OtherDash", {"-x", "c:\\hub"}, 2, false, "zelkora: unknown option '-x'"},
        OptionCase{"LoneDash", {"-"}, 2, false, "zelkora: unknown option '-'"},
        OptionCase{
            "HelpAndMore", {"--help", "me"}, 2, false, "zelkora: unexpected 'me' after '--help'"}),
    [](const auto& info) { return info.param.Name; });

TEST_F(FitTest, VersionPrintsTheVersionAndAHubDirectoryIsNoOption) {
  {
    PtyHarness version;
    version.RedirectStdout();
    version.Start({"--version"});
    ASSERT_EQ(version.WaitForExit(), 0);
    EXPECT_EQ(version.StdoutFile().rfind("zelkora 4.2", 0), 0u) << version.StdoutFile();
  }
  h.Start({"c:\\hub"});
  Run({{Question, "\r"}, {InboundQuestion, "@\r"}});
  EXPECT_EQ(h.WaitForExit(), 0);
}

constexpr const char* FullDiskLine = "zelkora: write error: No space left on device";

// Output that cannot be written is an error, named on standard error (the terminal here).
TEST_F(FitTest, OptionsThatPrintToAFullDiskEndWithStatusOneAndSayWhy) {
  for (const char* option : {"--help", "--version"}) {
    PtyHarness run;
    run.RedirectStdoutTo("/dev/full");
    run.Start({option});
    ASSERT_EQ(run.WaitForExit(), 1) << option;
    EXPECT_NE(run.RawOutput().find(FullDiskLine), std::string::npos) << option << "\n"
                                                                     << run.RawOutput();
  }
}

// A run whose redirected screen cannot be written still saves; a run that would have ended
// with 0 ends with 1, an error stop keeps 255. A closed pipe is named nowhere.
struct LostScreenCase {
  const char* Name;
  bool ClosedPipe;  // else a full disk
  bool WholeRun;    // else the keys end at the network ID: an error stop
  int Status;
};

class LostScreenTest : public FitTest, public ::testing::WithParamInterface<LostScreenCase> {};

TEST_P(LostScreenTest, SavesAndEndsWithTheWriteError) {
  const LostScreenCase& c = GetParam();
  h.SetStdin(c.WholeRun ? TypicalRunKeys : "\r123\r");
  if (c.ClosedPipe) {
    h.RedirectStdoutToClosedPipe();
  } else {
    h.RedirectStdoutTo("/dev/full");
  }
  h.Start();
  ASSERT_EQ(h.WaitForExit(), c.Status) << h.RawOutput();
  if (c.WholeRun) {
    EXPECT_EQ(h.IniFile(), IniBytes(TypicalRunLines()));
  } else {
    EXPECT_FALSE(h.IniFile().has_value());
  }
  // One line for a full disk, none for a closed pipe.
  const std::string err = h.RawOutput();
  const std::size_t at = err.find(FullDiskLine);
  EXPECT_EQ(at != std::string::npos, !c.ClosedPipe) << err;
  const std::size_t after = at == std::string::npos ? 0 : at + std::strlen(FullDiskLine);
  EXPECT_EQ(err.find("write error", after), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Outputs, LostScreenTest,
                         ::testing::Values(LostScreenCase{"FullDisk", false, true, 1},
                                           LostScreenCase{"ClosedPipe", true, true, 1},
                                           LostScreenCase{"FullDiskAtAnErrorStop", false, false,
                                                          255}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace zelkora
