// The three ends over a scripted terminal: the report's texts and where they land, the key
// wait and when it is skipped, the statuses, and what is left for the terminal's restore.
#include "console/program_end.h"

#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/terminal_takeover.h"
#include "support/screen_text.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// These words are compared whole, both with a trimmed screen row and inside the exact terminal
// output, so a change in the program's wording must be made here too.
constexpr char KeyWait[] = "Hit any key to return to system";

// Cuts the blanks that pad a screen row: "AB  " is cut from index 2. On an all-blank or empty row
// the search gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string Trimmed(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

// As main runs an end: its ProgramExit ends the takeover.
template <typename End>
int StatusOf(TerminalTakeover& takeover, End end) {
  // Only ProgramExit is caught. A Failure that escapes from the end passes through and fails the
  // test by itself.
  try {
    end();
  } catch (const ProgramExit& exit) {
    // End runs here, before the status is returned, so the caller can check the restore and the
    // last bytes written while the takeover object still lives.
    takeover.End();
    return exit.Status;
  }
  ADD_FAILURE() << "the end returned without ProgramExit";
  // No end here is expected to give -1, so the caller's status comparison fails as well.
  return -1;
}

// The default argument is evaluated at the call, so the failure carries the caller's line and not
// this one. Two calls on different lines therefore have different places.
Failure FailureAt(int number, SourceLocation where = SourceLocation::current()) {
  return Failure{number, where};
}

TEST(ErrorMessageTest, EveryNumberHasItsText) {
  const struct {
    int Number;
    const char* Message;
  } cases[] = {
      {53, "File not found"},     {61, "Disk full"},         {62, "Input past end of file"},
      {67, "Too many files"},     {70, "Permission denied"}, {75, "Path/File access error"},
      {71, "Disk not ready"},     {72, "Disk-media error"},  {25, "Device fault"},
      {68, "Device unavailable"}, {57, "Device I/O error"},  {5, "Illegal function call"},
      {7, "Out of memory"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorMessage(c.Number), c.Message) << c.Number;
}

TEST(FailureReportLineTest, NamesTheModuleAndThePlaceInTwoHexGroups) {
  std::string line = FailureReportLine(FailureAt(53));
  // regex_match must cover the whole line, so text before or after it fails too, as does a single
  // blank behind ZELKORA.
  EXPECT_TRUE(std::regex_match(
      line, std::regex("File not found in module ZELKORA  at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << line;
}

TEST(FailureReportLineTest, ThePlaceTellsWhereTheFailureWasRaised) {
  Failure first = FailureAt(62);
  // A copy keeps the place of the first failure, which is why its line is the same although the
  // copy is made elsewhere.
  Failure again = first;
  Failure second = FailureAt(62);
  EXPECT_EQ(FailureReportLine(first), FailureReportLine(again));
  EXPECT_NE(FailureReportLine(first), FailureReportLine(second));
  // The second group is the line number.
  char offset[8];
  std::snprintf(offset, sizeof offset, "%04X", second.Where.line());
  EXPECT_EQ(FailureReportLine(second).substr(FailureReportLine(second).size() - 4), offset);
}

TEST(ErrorStopTest, ThrowsTheFailureWithItsPlace) {
  int line = 0;
  try {
    // The + 1 stands for the very next line, so the ErrorStop call must stay directly below. A
    // line put between them breaks the comparison.
    line = static_cast<int>(SourceLocation::current().line()) + 1;
    ErrorStop(PermissionDenied);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Number, 70);
    EXPECT_EQ(static_cast<int>(failure.Where.line()), line);
    return;
  }
  ADD_FAILURE() << "ErrorStop did not throw";
}

// A console whose screen was taken over: row 5 holds an answer in progress.
struct TakenOver {
  explicit TakenOver(ScriptTerminal& terminal) : takeover(terminal), console(terminal) {
    console.Screen.SetColours(14, 1);
    console.Screen.ClearScreen();
    // "Enter: " fills columns 1 to 7 of row 5 and "ABC" columns 8 to 10, which leaves the cursor
    // at column 11. The break tests count on these places.
    console.Screen.MoveCursor(5, 1);
    console.Screen.SetColours(11, 0);
    console.Screen.Print("Enter: ");
    console.Screen.SetColours(15, 0);
    console.Screen.Print("ABC");
    console.Flush();
  }
  // Members are built in the order declared here: the takeover starts the terminal before the
  // console exists, and on destruction the console goes first.
  TerminalTakeover takeover;
  Console console;
};

TEST(ReportFailureTest, OnTheTakenScreenTheReportIsPlainTextThenTheKeyWait) {
  // This text is already waiting when the report comes, while the "k" is scripted for later. Only
  // the later key may end the wait.
  ScriptTerminal terminal("typed ahead", true);
  terminal.Later("k");
  TakenOver run(terminal);
  const TextScreen& screen = run.console.Screen;

  Failure failure = FailureAt(62);

  EXPECT_EQ(StatusOf(run.takeover, [&] { ReportFailure(run.console, failure); }), 255);

  EXPECT_EQ(Trimmed(RowText(screen, 5)), "Enter: ABC");
  EXPECT_EQ(Trimmed(RowText(screen, 6)), FailureReportLine(failure));
  // The row between the report and the key wait stays blank, so the wait stands on row 8 and the
  // cursor ends on row 9.
  EXPECT_EQ(Trimmed(RowText(screen, 7)), "");
  EXPECT_EQ(Trimmed(RowText(screen, 8)), KeyWait);
  // Plain text keeps the colours the cells had (the clear's 14 on 1), not those in force.
  EXPECT_EQ(screen.At(6, 1).Fg, 14);
  EXPECT_EQ(screen.At(6, 1).Bg, 1);
  EXPECT_EQ(screen.At(8, 1).Fg, 14);
  EXPECT_EQ(screen.Row(), 9);
  EXPECT_EQ(screen.Column(), 1);

  EXPECT_GT(terminal.PausedMs(), 0);
  EXPECT_LT(terminal.PausedMs(), 1000);
  EXPECT_EQ(terminal.Unread(), "") << "the key that ended the wait is taken";
  EXPECT_GE(terminal.Discards(), 2);
  EXPECT_EQ(terminal.Restores(), 1);
  // The terminal's own restore shows the cursor, at the cell's place; the shell goes on
  // in the colours in force (15 on 0), not in those of the last cells drawn (14 on 1).
  EXPECT_EQ(screen.Cursor, CursorShape::Hidden);
  // Nothing may follow these two sequences: the cursor goes to row 9, column 1, then 97;40 sets
  // bright white on black, the 15 on 0 in force.
  EXPECT_TRUE(terminal.Output().ends_with("\x1b[9;1H\x1b[97;40m")) << terminal.Output();
}

TEST(ReportFailureTest, ABreakFromBeforeTheKeyWaitDoesNotEndIt) {
  ScriptTerminal terminal("", true);
  terminal.Later("k");
  TakenOver run(terminal);
  terminal.BreakNow();  // Ctrl-Break while the report was drawn: no answer reads it any more
  EXPECT_EQ(StatusOf(run.takeover, [&] { ReportFailure(run.console, FailureAt(57)); }), 255);
  EXPECT_EQ(terminal.Unread(), "") << "the wait needed the key pressed after it began";
}

TEST(ReportFailureTest, BeforeTheTakeoverTheReportGoesToTheTerminalsOwnCursor) {
  ScriptTerminal terminal("", true);
  terminal.Later("k");
  TerminalTakeover takeover(terminal);
  // Nothing is drawn on this console, unlike in TakenOver, so its screen has not started when the
  // failure is reported.
  Console console(terminal);
  Failure failure = FailureAt(62);
  std::string line = FailureReportLine(failure);

  EXPECT_EQ(StatusOf(takeover, [&] { ReportFailure(console, failure); }), 255);

  // The whole output is compared, so a single escape sequence would fail it. The first line break
  // leaves the row the cursor was on, and the doubled one makes the blank row before the key wait.
  EXPECT_EQ(terminal.Output(), "\r\n" + line + "\r\n\r\n" + KeyWait + "\r\n");
  EXPECT_FALSE(console.ScreenStarted());
  EXPECT_EQ(terminal.Restores(), 1);
}

TEST(ReportFailureTest, EndOfInputEndsTheKeyWait) {
  ScriptTerminal terminal("", true);  // nothing will ever arrive
  TerminalTakeover takeover(terminal);
  Console console(terminal);
  EXPECT_EQ(StatusOf(takeover, [&] { ReportFailure(console, FailureAt(62)); }), 255);
  // Shows that the wait was really entered and read up to the end of the input, not skipped.
  EXPECT_TRUE(terminal.InputEnded());
}

// Without both ends on the terminal there is nobody to press a key.
TEST(ReportFailureTest, NoKeyWaitWhenInputOrOutputIsRedirected) {
  const struct {
    const char* Name;
    bool InputTerminal;
    bool OutputTerminal;
  } cases[] = {{"script input", false, true},
               {"redirected output", true, false},
               {"both redirected", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptTerminal terminal("k", c.InputTerminal);
    // Set before TakenOver draws, so that its first frame already goes to the kind of output under
    // test.
    terminal.SetOutputIsTerminal(c.OutputTerminal);
    TakenOver run(terminal);
    Failure failure = FailureAt(75);
    EXPECT_EQ(StatusOf(run.takeover, [&] { ReportFailure(run.console, failure); }), 255);
    EXPECT_EQ(terminal.PausedMs(), 0);
    // The key was there from the start. Had it been discarded or read by a wait, it would be gone.
    EXPECT_EQ(terminal.Unread(), "k");
    EXPECT_EQ(Trimmed(RowText(run.console.Screen, 8)), "");
    const std::string line = FailureReportLine(failure);
    const std::string& out = terminal.Output();
    std::size_t copies = 0;
    // Counts the line in all the output, since a redirected screen could bring it once as drawn
    // cells and once as text.
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
      ++copies;
    EXPECT_EQ(copies, 1u) << out;
    if (c.OutputTerminal) {
      EXPECT_EQ(Trimmed(RowText(run.console.Screen, 6)), line);
      EXPECT_EQ(terminal.ErrorOutput(), "");
    } else {
      // A log cannot read cells: the line arrives whole, once, and standard error has it.
      EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << out;
      EXPECT_EQ(terminal.ErrorOutput(), line + "\n");
    }
  }
}

TEST(ReportFailureTest, BeforeTheTakeoverARedirectedOutputGetsTheLineOnceAndStandardErrorToo) {
  ScriptTerminal terminal("", false);
  terminal.SetOutputIsTerminal(false);
  TerminalTakeover takeover(terminal);
  Console console(terminal);
  const Failure failure = FailureAt(62);
  const std::string line = FailureReportLine(failure);
  EXPECT_EQ(StatusOf(takeover, [&] { ReportFailure(console, failure); }), 255);
  // A redirected output gets bare line feeds, where the terminal gets carriage returns too, and no
  // key wait follows.
  EXPECT_EQ(terminal.Output(), "\n" + line + "\n");
  EXPECT_EQ(terminal.ErrorOutput(), line + "\n");
}

TEST(BreakStopTest, BreakStandsBehindTheAnswerAndTheKeyWaitOnTheNextRow) {
  ScriptTerminal terminal("xyz", true);  // typed ahead: discarded, never shown
  terminal.Later("k");
  TakenOver run(terminal);
  const TextScreen& screen = run.console.Screen;

  EXPECT_EQ(StatusOf(run.takeover, [&] { BreakStop(run.console); }), 0);

  EXPECT_EQ(Trimmed(RowText(screen, 5)), "Enter: ABC*Break*");
  EXPECT_EQ(screen.At(5, 11).Fg, 14) << "plain text keeps the blank cell's colours";
  EXPECT_EQ(Trimmed(RowText(screen, 6)), KeyWait);
  // A break has no blank row before the key wait: the wait is on row 6 and the cursor ends on row
  // 7.
  EXPECT_EQ(screen.Row(), 7);
  EXPECT_EQ(terminal.Unread(), "");
  EXPECT_EQ(terminal.Restores(), 1);
}

TEST(BreakStopTest, MidAnswerTheBreakCoversTheTextFromTheCursorOn) {
  ScriptTerminal terminal("", false);
  TakenOver run(terminal);
  run.console.Screen.MoveCursor(5, 9);  // the editing position on "B"
  EXPECT_EQ(StatusOf(run.takeover, [&] { BreakStop(run.console); }), 0);
  // "*Break*" takes columns 9 to 15, so it overwrites the "B" and the "C" and leaves the "A" in
  // column 8.
  EXPECT_EQ(Trimmed(RowText(run.console.Screen, 5)), "Enter: A*Break*");
  EXPECT_EQ(Trimmed(RowText(run.console.Screen, 6)), "") << "no key wait for a script";
}

TEST(EndProgramTest, EndsWithoutMessageOrKeyWaitAndSwitchesTheKeyLineOff) {
  ScriptTerminal terminal("left for the shell", true);
  TakenOver run(terminal);
  run.console.Screen.ToggleKeyLine();
  run.console.Screen.SetColours(7, 0);
  run.console.Screen.ClearScreen();
  // The key line must be showing first, or the blank row 25 checked below would prove nothing.
  ASSERT_EQ(RowText(run.console.Screen, 25).substr(0, 2), "1 ");

  EXPECT_EQ(StatusOf(run.takeover, [&] { EndProgram(run.console); }), 0);

  EXPECT_FALSE(run.console.Screen.KeyLineOn());
  // Compared untrimmed: all 80 cells must be blanks.
  EXPECT_EQ(RowText(run.console.Screen, 25), std::string(80, ' '));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(Trimmed(RowText(run.console.Screen, row)), "");
  EXPECT_EQ(terminal.PausedMs(), 0);
  // Unlike the other two ends on a terminal, this one discards nothing, so what was typed ahead
  // stays unread.
  EXPECT_EQ(terminal.Unread(), "left for the shell");
  EXPECT_EQ(terminal.Restores(), 1);
  // 37;40 is the 7 on 0 set above, with the cursor at the top left corner.
  EXPECT_TRUE(terminal.Output().ends_with("\x1b[1;1H\x1b[37;40m"));
}

}  // namespace
}  // namespace zelkora
