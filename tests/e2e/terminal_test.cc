// The program on a real terminal emulator: every way a run ends leaves the terminal as it
// found it, signals end or stop it cleanly, resizes repaint, and bytes from VELTRANE.INI
// never act on the terminal.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vterm_keycodes.h>

#include "console/console.h"
#include "e2e/pty_harness.h"
#include "e2e/terminal_fixture.h"

namespace zelkora {
namespace {

TEST_F(TerminalTest, EmptyIniReportsBelowTheShellScreenAndWaitsForAKey) {
  h.WriteIni("");
  h.WriteAsShell("$ zelkora\n");
  h.Start();
  ASSERT_TRUE(h.WaitForText(5, 1, KeyWait)) << h.ScreenDump();
  EXPECT_EQ(h.RowText(1).substr(0, 10), "$ zelkora ");
  EXPECT_EQ(h.RowText(2), std::string(80, ' '));
  std::string line = h.RowText(3);
  const size_t n = ReportStart.size();
  EXPECT_EQ(line.substr(0, n), ReportStart);
  EXPECT_EQ(line.substr(n + 9), std::string(80 - n - 9, ' '));
  EXPECT_EQ(line[n + 4], ':') << line;
  for (size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    char c = line[n + i];
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << line;
  }
  EXPECT_EQ(h.RowText(4), std::string(80, ' '));
  EXPECT_EQ(h.Cell(3, 1).Fg, -1) << "plain text sets no colours";
  // The program keeps waiting: no key was pressed after the wait began.
  EXPECT_TRUE(h.WaitQuiet(400));
  EXPECT_TRUE(h.Running());
  EXPECT_EQ(PressKeyAtTheKeyWait("k"), 255);
  EXPECT_EQ(h.CursorPos(), (std::pair{6, 1}));
  EXPECT_EQ(h.IniFile(), "");
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, KeysTypedBeforeTheReportDoNotEndTheKeyWait) {
  h.WriteIni("");
  // Typed ahead: in the terminal's input for certain before the wait begins, however late
  // the harness would run after the start.
  h.Type("abc");
  h.Start();
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(KeyWait).has_value(); })) << h.ScreenDump();
  EXPECT_TRUE(h.WaitQuiet(600));
  EXPECT_TRUE(h.Running());
  EXPECT_EQ(PressKeyAtTheKeyWait(), 255);
}

// Typed before the takeover, the Enter went through the shell's CR-to-LF translation: it
// still answers the question.
TEST_F(TerminalTest, AnEnterTypedBeforeTheTakeoverIsAnEnter) {
  h.Type("y\r");
  h.Start();
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(NodeIdQuestion).has_value(); }))
      << h.ScreenDump();
  h.Type("@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
}

// The completion key is the run's last input: what is typed right behind it is the shell's.
TEST_F(TerminalTest, KeysTypedRightAfterTheCompletionKeyStayForTheShell) {
  h.Start();
  Run(std::vector<Step>(FirstRun.begin(), FirstRun.end() - 1));
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(Completed).has_value(); })) << h.ScreenDump();
  ASSERT_TRUE(h.WaitPolling());
  h.Type(" ls\r");
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(h.UnreadInput(), 3) << "l, s and Enter";
}

TEST_F(TerminalTest, CompleteRunLeavesAClearedGreyScreenAndTheTerminalAsFound) {
  h.Start();
  Run(FirstRun);
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' '));
  EXPECT_EQ(h.Cell(1, 1).Bg, 0);
  EXPECT_EQ(h.Cell(25, 80).Bg, 0);
  EXPECT_EQ(h.CursorPos(), (std::pair{1, 1}));
  auto ini = h.IniFile();
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->substr(0, 9), "VELT123\r\n");
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, CursorKeysLeftInApplicationModeAreSetBackToNormal) {
  h.WriteAsShell("\x1b[?1h\x1b=");  // as a crashed full-screen program leaves them
  h.Start();
  ASSERT_EQ(h.KeySequence(VTERM_KEY_UP), "\x1bOA");
  Run({{Question, "\r"}, {NodeIdQuestion, ""}});
  EXPECT_EQ(h.KeySequence(VTERM_KEY_UP), "\x1b[A");
  EXPECT_EQ(h.KeySequence(VTERM_KEY_KP_1), "1");
  // The terminal's own Up arrow reaches line input as a key without a meaning: one bell.
  h.Type(h.KeySequence(VTERM_KEY_UP));
  EXPECT_TRUE(h.WaitUntil([&] { return h.Bells() == 1; })) << h.Bells();
  h.Type("@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
  ExpectTerminalRestored();
}

// A crashed full-screen program may leave a scrolling region behind, in which a line feed
// scrolls instead of moving down: the run must draw exactly what it draws on a clean
// terminal.
TEST_F(TerminalTest, AScrollingRegionLeftBehindIsResetAndTheScreensComeOutRight) {
  h.WriteAsShell("\x1b[5;12r\x1b[12;1H\n");  // rows 5 to 12 scroll, the cursor at their foot
  PtyHarness clean;
  const std::vector<Step> to_doors(FirstRun.begin(), FirstRun.begin() + 5);
  for (PtyHarness* run : {&clean, &h}) {
    run->Start();
    for (const Step& step : to_doors) {
      ASSERT_TRUE(run->WaitUntil([&] { return run->FindText(step.WaitFor).has_value(); }))
          << "waiting for \"" << step.WaitFor << "\"\n"
          << run->ScreenDump();
      run->Type(step.Keys);
    }
    // The cursor is shown once the frame is out.
    ASSERT_TRUE(run->WaitUntil([&] {
      return run->FindText("Enter an X when you have finished ").has_value() &&
             run->CursorVisible();
    })) << run->ScreenDump();
  }
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(h.RowText(row), clean.RowText(row)) << "row " << row << "\n" << h.ScreenDump();
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(h.Cell(row, column).Describe(), clean.Cell(row, column).Describe())
          << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(h.CursorPos(), clean.CursorPos());
  clean.Type("@\r");
  h.Type("@\r");
  EXPECT_EQ(clean.WaitForExit(), 0);
  EXPECT_EQ(h.WaitForExit(), 0);
  ExpectTerminalRestored();
}

// 80 x 24 is the default size of most terminals: row 25 is simply not shown.
TEST_F(TerminalTest, CompleteRunOnATwentyFourRowTerminal) {
  h.SetSize(24, 80);
  h.Start();
  Run(FirstRun);
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  ASSERT_TRUE(h.IniFile().has_value());
  EXPECT_EQ(h.IniFile()->substr(0, 9), "VELT123\r\n");
  EXPECT_TRUE(SameTermios(h.TermiosBefore(), h.TermiosNow()));
  EXPECT_TRUE(h.CursorVisible());
  EXPECT_EQ(h.CursorPos(), (std::pair{1, 1}));
}

// The early ends: the screen black, VELTRANE.INI as it was.
struct EarlyEnd {
  const char* Name;
  std::vector<Step> Steps;
};

class EarlyEndTest : public TerminalTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(EarlyEndTest, LeavesTheFileAndTheTerminalAsTheyWere) {
  h.WriteIni(EarlierIni());
  h.Start();
  Run(GetParam().Steps);
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' '));
  EXPECT_EQ(h.Cell(10, 10).Bg, 0);
  EXPECT_EQ(h.CursorPos(), (std::pair{1, 1}));
  EXPECT_EQ(h.IniFile(), EarlierIni());
  ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EarlyEndTest,
    ::testing::Values(EarlyEnd{"NoAtTheQuestion", {{Question, "n\r"}}},
                      EarlyEnd{"AtSignAtTheNodeId", {{Question, "\r"}, {NodeIdQuestion, "@\r"}}},
                      EarlyEnd{"AtSignAtTheLogDirectory",
                               {{Question, "\r"},
                                {NodeIdQuestion, "\r"},
                                {InboundQuestion, "\r"},
                                {OutboundQuestion, "\r"},
                                {LogQuestion, "@\r"}}},
                      EarlyEnd{"AtSignOnTheDoorScreen",
                               {{Question, "\r"},
                                {NodeIdQuestion, "\r"},
                                {InboundQuestion, "\r"},
                                {OutboundQuestion, "\r"},
                                {LogQuestion, "\r"},
                                {DoorTitle, "1\r"},
                                {"Enter an X when you have finished ", "@\r"}}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(TerminalTest, CtrlCBreaksBehindTheTypedTextAndWaitsForAKey) {
  h.WriteIni(EarlierIni());
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "ABC"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "ABC"));
  ASSERT_TRUE(h.WaitUntil([&] { return h.CursorVisible(); })) << "the answer shows a cursor";
  EXPECT_EQ(h.CursorShape(), 2) << "an underline while overwriting";
  PtyCell behind = h.Cell(5, 36);
  h.Type("\x03");
  ASSERT_TRUE(h.WaitForText(6, 1, KeyWait)) << h.ScreenDump();
  EXPECT_EQ(h.RowText(5).substr(0, 43), std::string(NodeIdQuestion) + "ABC*Break* ");
  // The blank was cleared in the question's yellow (14, the terminal's 11), which its look
  // does not show; the glyph written into it does.
  EXPECT_EQ(h.Cell(5, 36).Fg, 11) << "plain text keeps the cells' colours";
  EXPECT_EQ(h.Cell(5, 36).Bg, behind.Bg);
  ASSERT_EQ(PressKeyAtTheKeyWait("q"), 0);
  EXPECT_EQ(h.CursorPos(), (std::pair{7, 1}));
  EXPECT_EQ(h.IniFile(), EarlierIni());
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, BreakFromOutsideIsCtrlBreak) {
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "12"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12"));
  h.Signal(SIGINT);
  ASSERT_TRUE(h.WaitForText(5, 35, "*Break*")) << h.ScreenDump();
  ASSERT_TRUE(h.WaitForText(6, 1, KeyWait)) << h.ScreenDump();
  EXPECT_EQ(PressKeyAtTheKeyWait(), 0);
  EXPECT_FALSE(h.IniFile().has_value());
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, EndOfRedirectedInputAtAPromptIsAnErrorWithoutKeyWait) {
  h.WriteIni(EarlierIni());
  h.SetStdin("\r123\r");
  h.Start();
  ASSERT_EQ(h.WaitForExit(), 255) << h.ScreenDump();
  auto report = h.FindText(ReportStart);
  EXPECT_TRUE(report.has_value()) << h.ScreenDump();
  EXPECT_FALSE(h.FindText(KeyWait).has_value());
  EXPECT_EQ(h.IniFile(), EarlierIni());
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, HangUpAtAPromptEndsTheRunWithoutTouchingTheFile) {
  h.WriteIni(EarlierIni());
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "77"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "77"));
  h.HangUp();
  EXPECT_EQ(h.WaitForExit(), 255);
  EXPECT_EQ(h.IniFile(), EarlierIni());
}

// The README's script with its output in a file: the report once in the file, and on
// standard error (the terminal here) as well.
TEST_F(TerminalTest, AScriptWithRedirectedOutputGetsTheReportOnceAndOnStandardError) {
  h.SetStdin("\r123\r");
  h.RedirectStdout();
  h.Start();
  ASSERT_EQ(h.WaitForExit(), 255);
  const std::string out = h.StdoutFile();
  const std::size_t at = out.find("\n" + ReportStart);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(ReportStart, at + 2), std::string::npos) << "a second copy:\n" << out;
  h.WaitQuiet();
  const std::optional<std::pair<int, int>> shown = h.FindText(ReportStart);
  ASSERT_TRUE(shown.has_value()) << h.ScreenDump();
  EXPECT_EQ(shown->second, 1);
  EXPECT_EQ(h.RawOutput().find('\x1b'), std::string::npos) << "standard error has no sequence";
}

TEST_F(TerminalTest, RedirectedOutputGetsTheReportAsOnePlainLine) {
  h.WriteIni("");
  h.RedirectStdout();
  h.Start();
  ASSERT_EQ(h.WaitForExit(), 255);
  std::string out = h.StdoutFile();
  size_t at = out.find("\n" + ReportStart);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no sequences before the screen is taken";
  EXPECT_EQ(out.substr(at + 1 + ReportStart.size() + 9), "\n") << out;
  EXPECT_TRUE(SameTermios(h.TermiosBefore(), h.TermiosNow()));
}

// SIGTERM, SIGHUP and SIGQUIT end the run at once: the terminal restored, the file as it
// was, and the parent sees the signal.
class FatalSignalTest : public TerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(FatalSignalTest, RestoresTheTerminalAndDiesOfTheSignal) {
  h.WriteIni(EarlierIni());
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "\r"}, {InboundQuestion, "c:\\new"}});
  ASSERT_TRUE(h.WaitForText(6, 40, "c:\\new"));
  h.Signal(GetParam());
  EXPECT_EQ(h.WaitForExit(), 128 + GetParam());
  EXPECT_TRUE(h.KilledBySignal());
  EXPECT_EQ(h.IniFile(), EarlierIni());
  ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(TerminalTest, StopRestoresTheTerminalAndContinueRepaintsForACompleteRun) {
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "123"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "123"));
  h.Signal(SIGTSTP);
  ASSERT_TRUE(h.WaitStopped()) << "the program did not stop";
  EXPECT_TRUE(h.WaitUntil([&] { return SameTermios(h.TermiosBefore(), h.TermiosNow()); }))
      << DescribeTermios(h.TermiosNow());
  EXPECT_TRUE(h.CursorVisible());
  EXPECT_EQ(h.CursorShape(), 1) << "the answer's underline gave way to the default shape";
  // The shell writes over the screen meanwhile; the program must paint it all again.
  h.WriteAsShell("\x1b[H\x1b[2J[1]+  Stopped                 zelkora\n");
  kill(h.Pid(), SIGCONT);
  ASSERT_TRUE(h.WaitForText(5, 1, NodeIdQuestion)) << h.ScreenDump();
  EXPECT_TRUE(h.WaitUntil([&] { return !SameTermios(h.TermiosBefore(), h.TermiosNow()); }))
      << "raw mode is back";
  EXPECT_TRUE(h.WaitUntil([&] { return h.CursorVisible() && h.CursorShape() == 2; }))
      << "the answer's cursor is back";
  EXPECT_TRUE(h.FindText("CREATE or CHANGE the VELTRANE.INI FILE").has_value()) << h.ScreenDump();
  h.Type("\r");
  Run(std::vector<Step>(FirstRun.begin() + 2, FirstRun.end()));
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  auto ini = h.IniFile();
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->substr(0, 9), "VELT123\r\n");
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, ResizeRepaintsAndTooSmallShowsOnlyANotice) {
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "123"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "123"));

  // Same size: a redraw request.
  h.WriteAsShell("\x1b[H\x1b[2J");
  h.Resize(25, 80);
  ASSERT_TRUE(h.WaitForText(5, 1, NodeIdQuestion)) << h.ScreenDump();
  EXPECT_TRUE(h.WaitForText(5, 33, "123")) << h.ScreenDump();

  h.Resize(20, 60);
  ASSERT_TRUE(h.WaitUntil([&] {
    return !h.FindText("Veltrane").has_value() && h.FindText(TooSmallNotice).has_value();
  })) << h.ScreenDump();

  h.Resize(25, 80);
  ASSERT_TRUE(h.WaitForText(5, 1, NodeIdQuestion)) << h.ScreenDump();
  EXPECT_TRUE(h.WaitForText(5, 33, "123")) << h.ScreenDump();
  EXPECT_TRUE(h.FindText("CREATE or CHANGE the VELTRANE.INI FILE").has_value());
  EXPECT_EQ(h.Cell(1, 1).Bg, 4) << "the title bar is blue (ANSI 4) again";

  // The typing goes on where it was.
  h.Type("\r");
  ASSERT_TRUE(h.WaitForText(6, 1, InboundQuestion)) << h.ScreenDump();
  h.Type("@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, EscapeBytesFromTheFileShowAsGlyphsAndNeverAct) {
  std::string ini = EarlierIni();
  const std::string hostile = "C:\\\x1b[?1049h\x1b[2J\x1b]0;owned\x1b\\\x1b[5n\\";
  ini.replace(ini.find("C:\\IN\\"), 6, hostile);
  h.WriteIni(ini);
  h.Start();
  Run({{Question, "\r"}, {NodeIdQuestion, "\r"}});
  ASSERT_TRUE(h.WaitForText(6, 1, InboundQuestion)) << h.ScreenDump();
  std::string shown = h.RowText(3).substr(20, hostile.size());
  EXPECT_EQ(shown, hostile) << h.ScreenDump();
  EXPECT_EQ(h.Cell(3, 24).Code, 27);
  EXPECT_TRUE(h.FindText("CREATE or CHANGE the VELTRANE.INI FILE").has_value())
      << "nothing cleared the screen";
  EXPECT_FALSE(h.AltScreenUsed());
  EXPECT_EQ(h.RawOutput().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(h.RawOutput().find("\x1b]0;"), std::string::npos);
  h.Type("@\r");
  EXPECT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(h.IniFile(), ini);
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, ControlBytesTypedIntoAnAnswerShowAsGlyphsAndSequencesAreNotText) {
  h.Start();
  Run({{Question, "\r"}});
  ASSERT_TRUE(h.WaitForText(5, 1, NodeIdQuestion)) << h.ScreenDump();
  const int bells = h.Bells();
  // Ctrl-A and Ctrl-Z are typed characters; a colour sequence and the alternate screen's
  // are keys without a meaning (one bell each), never text.
  h.Type("\x01");
  h.Type("\x1b[31m");
  h.Type("\x1b[?1049h");
  h.Type("\x1a");
  ASSERT_TRUE(h.WaitUntil([&] { return h.Cell(5, 34).Code == 26; })) << h.ScreenDump();
  EXPECT_EQ(h.Cell(5, 33).Code, 1) << h.ScreenDump();
  EXPECT_EQ(h.RowText(5).substr(32, 4), std::string("\x01\x1a  ", 4)) << h.ScreenDump();
  EXPECT_EQ(h.Bells(), bells + 2);
  EXPECT_FALSE(h.AltScreenUsed());
  h.Type("\x15@\r");  // Ctrl-U erases the answer; "@" abandons the run
  EXPECT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(h.IniFile(), std::nullopt);
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, ALineOfAHundredThousandCharactersIsShownAndTheRunGoesOn) {
  std::string ini = EarlierIni();
  const std::string long_id = "VELT" + std::string(100000 - 4, 'L');
  ini.replace(0, 5, long_id);
  h.WriteIni(ini);
  h.Start();
  Run({{Question, "\r"}});
  // The entry wraps and scrolls the screen; the question follows it.
  ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(NodeIdQuestion).has_value(); }))
      << h.ScreenDump();
  EXPECT_TRUE(h.FindText(std::string(80, 'L')).has_value()) << h.ScreenDump();
  h.Type("\r");
  Run({{InboundQuestion, "@\r"}});
  EXPECT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(h.IniFile(), ini);
  ExpectTerminalRestored();
}

// Files of random bytes either stop with the report or reach the instruction screen; the
// program never hangs or dies, and the file is never changed.
TEST_F(TerminalTest, BinaryGarbageInTheFileStopsCleanlyOrIsShownAsGlyphs) {
  std::string garbage;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    garbage += static_cast<char>(seed >> 24);
  }
  garbage.erase(std::remove(garbage.begin(), garbage.end(), '\x1a'), garbage.end());
  for (int i = 0; i < 40; ++i) garbage += "\r\n";  // enough line ends for 33 values
  h.WriteIni(garbage);
  h.Start();
  ASSERT_TRUE(h.WaitUntil([&] {
    return h.FindText(Question).has_value() || h.FindText(KeyWait).has_value() || !h.Running();
  })) << h.ScreenDump();
  ASSERT_TRUE(h.Running()) << h.ScreenDump();
  if (h.FindText(Question)) {
    h.Type("\r");
    Run({{NodeIdQuestion, "@\r"}});
    EXPECT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  } else {
    EXPECT_EQ(PressKeyAtTheKeyWait(), 255);
  }
  EXPECT_EQ(h.IniFile(), garbage);
  EXPECT_FALSE(h.AltScreenUsed());
  ExpectTerminalRestored();
}

}  // namespace
}  // namespace zelkora
