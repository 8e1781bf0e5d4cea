// What the terminal tests share: the screens' questions, the typical first run as steps,
// and a fixture that drives the program through them and checks what every end leaves.
#ifndef ZELKORA_E2E_TERMINAL_FIXTURE_H_
#define ZELKORA_E2E_TERMINAL_FIXTURE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/pty_harness.h"

namespace zelkora {

inline constexpr char Question[] = "<Y/n> ";
inline constexpr char NodeIdQuestion[] = "Enter Your 3-digit Veltrane ID: ";
inline constexpr char InboundQuestion[] = "Veltrane files, (Example:  c:\\veltin): ";
inline constexpr char OutboundQuestion[] = "Veltrane files. (Example:  c:\\veltout): ";
inline constexpr char LogQuestion[] = "VELTRANE.LOG file. (Example:  c:\\utility): ";
inline constexpr char DoorTitle[] = " VELTRANE DOOR SELECTION ";
inline constexpr char CfgQuestion[] = "Enter the CFG file name: ";
inline constexpr char DoorDirQuestion[] = "Enter the FULL Drive:\\path to the Door directory: ";
inline constexpr char Completed[] = " VELTRANE.INI Created/Updated! ";
inline constexpr char KeyWait[] = "Hit any key to return to system";
inline const std::string ReportStart = "Input past end of file in module ZELKORA  at address ";

// A file as an earlier run leaves it: 33 lines, one door.
inline std::string EarlierIni() {
  std::string ini = "VELT9\r\nNODE\r\nC:\\IN\\\r\nC:\\OUT\\\r\nC:\\LOG\\\r\n\r\n";
  ini += "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\\r\n";
  for (int line = 8; line <= 33; ++line) ini += "\r\n";
  return ini;
}

// One step of a run: wait until the text is on the screen, then type.
struct Step {
  std::string WaitFor;
  std::string Keys;
};

// The typical first run, up to the completion screen's key.
inline const std::vector<Step> FirstRun = {
    {Question, "\r"},
    {NodeIdQuestion, "123\r"},
    {InboundQuestion, "c:\\veltin\r"},
    {OutboundQuestion, "c:\\veltout\r"},
    {LogQuestion, "c:\\utility\r"},
    {DoorTitle, "1\r"},
    {CfgQuestion, "game.cfg\r"},
    {DoorDirQuestion, "c:\\doors\\game\r"},
    {"Enter an X when you have finished ", "x\r"},
    {Completed, " "},
};

class TerminalTest : public ::testing::Test {
 protected:
  void Run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      ASSERT_TRUE(h.WaitUntil([&] { return h.FindText(step.WaitFor).has_value(); }))
          << "waiting for \"" << step.WaitFor << "\"\n"
          << h.ScreenDump();
      h.Type(step.Keys);
    }
  }

  // Once the key wait shows: it drops what was typed before it began, so the key goes once
  // the program waits in poll. Pressed again while the program was ending, a key would be
  // echoed by the terminal, its modes restored, and move the cursor the test looks at.
  std::optional<int> PressKeyAtTheKeyWait(std::string_view key = "\r") {
    EXPECT_TRUE(h.WaitPolling()) << "the key wait never began\n" << h.ScreenDump();
    h.Type(key);
    return h.WaitForExit();
  }

  // What every end must leave: the shell's tty modes, a visible cursor in the default
  // shape, the main screen. Then another program's output must wrap at the right margin
  // and scroll the whole screen (autowrap on, no scrolling region left behind).
  void ExpectTerminalRestored() {
    termios now = h.TermiosNow();
    EXPECT_TRUE(SameTermios(h.TermiosBefore(), now))
        << "before: " << DescribeTermios(h.TermiosBefore()) << "\nafter:  " << DescribeTermios(now);
    EXPECT_TRUE(h.CursorVisible());
    EXPECT_EQ(h.CursorShape(), 1) << "default shape is a block";
    EXPECT_FALSE(h.AltScreenUsed());
    h.WriteAsShell("\x1b[25;1H" + std::string(80, 'A') + "BC");
    EXPECT_EQ(h.RowText(24), std::string(80, 'A')) << h.ScreenDump();
    EXPECT_EQ(h.RowText(25).substr(0, 3), "BC ") << h.ScreenDump();
  }

  PtyHarness h;
};

}  // namespace zelkora

#endif  // ZELKORA_E2E_TERMINAL_FIXTURE_H_
