// The plain lines on a real terminal: chosen where no screen can be drawn (TERM dumb, or
// unset), asked for with --plain or ZELKORA_FRONTEND, read with the terminal's own line
// editing, and never a control byte beyond the line ends, the bell and the tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "support/run_fixture.h"

namespace zelkora {
namespace {

constexpr const char* YesNo = "Would you like to CREATE or MODIFY the VELTRANE.INI file? <Y/n> ";
constexpr const char* IdQuestion = "Enter Your 3-digit Veltrane ID: ";
constexpr const char* InboundQuestion = "Veltrane files, (Example:  c:\\veltin): ";
constexpr const char* OutboundQuestion = "Veltrane files. (Example:  c:\\veltout): ";
constexpr const char* LogQuestion = "VELTRANE.LOG file. (Example:  c:\\utility): ";
constexpr const char* DoorQuestion = "Enter an X when you have finished ";
constexpr const char* CfgQuestion = "Enter the CFG file name: ";
constexpr const char* DirectoryQuestion = "Enter the FULL Drive:\\path to the Door directory: ";
constexpr const char* EnterWait = "Hit Enter to return to system";

struct Step {
  const char* question;
  const char* line;  // typed, then Enter
};

const std::vector<Step> TypicalRun = {{YesNo, ""},
                                      {IdQuestion, "123"},
                                      {InboundQuestion, "c:\\veltin"},
                                      {OutboundQuestion, "c:\\veltout"},
                                      {LogQuestion, "c:\\utility"},
                                      {DoorQuestion, "1"},
                                      {CfgQuestion, "game.cfg"},
                                      {DirectoryQuestion, "c:\\doors\\game"},
                                      {DoorQuestion, "x"},
                                      {EnterWait, ""}};

// No byte below 32 but CR, LF, BEL and TAB, and so no escape sequence at all.
testing::AssertionResult OnlyPlainBytes(const std::string& output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte < 32 && byte != '\r' && byte != '\n' && byte != '\a' && byte != '\t') {
      return testing::AssertionFailure() << "byte " << int(byte) << " at " << i << " in\n"
                                         << output;
    }
  }
  return testing::AssertionSuccess();
}

// Each question is the last thing written before the wait: answer once it stands there.
void Answer(PtyHarness& h, const Step& step) {
  ASSERT_TRUE(h.WaitUntil([&] { return h.RawOutput().ends_with(step.question); }))
      << "no wait behind \"" << step.question << "\" in\n"
      << h.RawOutput();
  ASSERT_TRUE(h.WaitPolling());
  h.Type(std::string(step.line) + "\r");
}

void AnswerAll(PtyHarness& h, const std::vector<Step>& steps) {
  for (const Step& step : steps) Answer(h, step);
}

TEST(PlainLines, DumbOrUnsetTermRunsTheTypicalFirstRunAsPlainLines) {
  for (bool unset : {false, true}) {
    SCOPED_TRACE(unset ? "TERM unset" : "TERM=dumb");
    PtyHarness h;
    if (unset) {
      h.UnsetEnv("TERM");
    } else {
      h.SetEnv("TERM", "dumb");
    }
    h.Start();
    AnswerAll(h, TypicalRun);
    ASSERT_EQ(h.WaitForExit(), 0);
    EXPECT_EQ(h.IniFile(), IniBytes(TypicalRunLines()));
    EXPECT_TRUE(OnlyPlainBytes(h.RawOutput()));
    EXPECT_NE(h.RawOutput().find("( 1) Pebble Pyramid Run \xE2\x88\x9A\r\n"), std::string::npos);
    EXPECT_TRUE(SameTermios(h.TermiosBefore(), h.TermiosNow()));
  }
}

TEST(PlainLines, CtrlCBreaksAndCtrlDEndsTheInputAsOnTheScreens) {
  struct {
    const char* key;
    int status;
    const char* says;
  } cases[] = {{"\x03", 0, "*Break*\r\n"},
               {"\x04", 255, "Input past end of file in module ZELKORA  at address "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    PtyHarness h;
    h.SetEnv("TERM", "dumb");
    h.WriteIni(IniBytes(TypicalRunLines()));
    h.Start();
    AnswerAll(h, {{YesNo, ""}, {IdQuestion, ""}});
    ASSERT_TRUE(h.WaitUntil([&] { return h.RawOutput().ends_with(InboundQuestion); }));
    ASSERT_TRUE(h.WaitPolling());
    h.Type(c.key);
    if (c.status == 0) Answer(h, {EnterWait, ""});  // after Ctrl-D nobody could answer it
    ASSERT_EQ(h.WaitForExit(), c.status);
    EXPECT_NE(h.RawOutput().find(c.says), std::string::npos) << h.RawOutput();
    EXPECT_EQ(h.IniFile(), IniBytes(TypicalRunLines()));
    EXPECT_TRUE(OnlyPlainBytes(h.RawOutput()));
  }
}

// --plain before the tail, with a piped script: its lines (CR ends one) and a readable
// transcript on standard output.
TEST(PlainLines, PlainWordMakesAPipedScriptALineScript) {
  PtyHarness h;
  h.SetStdin("\r\rc:\\in\rc:\\out\rc:\\log\r25\rsd.cfg\rc:\\sd\rx\r\r");
  h.RedirectStdout();
  h.Start({"--plain", "c:\\hub"});
  ASSERT_EQ(h.WaitForExit(), 0);
  SettingsImage expected = HubRunLines();
  expected[31] = "SCRNDRW|SD.CFG|C:\\SD\\";
  EXPECT_EQ(h.IniFile(), IniBytes(expected));
  EXPECT_TRUE(OnlyPlainBytes(h.StdoutFile()));
  EXPECT_NE(h.StdoutFile().find(std::string(CfgQuestion) + "sd.cfg\n"), std::string::npos);
}

// The variable is for a person at a terminal: a piped script keeps its keystrokes.
TEST(PlainLines, FrontendVariableAsksForLinesOnlyOfATerminal) {
  for (bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "piped" : "a terminal");
    PtyHarness h;
    h.SetEnv("ZELKORA_FRONTEND", "plain");
    if (piped) h.SetStdin("n\r");
    h.Start();
    if (!piped) Answer(h, {YesNo, "n"});
    ASSERT_EQ(h.WaitForExit(), 0);
    EXPECT_EQ(bool(OnlyPlainBytes(h.RawOutput())), !piped);
  }
}

}  // namespace
}  // namespace zelkora
