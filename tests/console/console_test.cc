/*
 * Plays scripted input, breaks and window sizes to a Console through a ScriptTerminal, then checks
 * the keys handed out and the bytes written. Input given to the constructor is there at once,
 * while what Later and Soon add arrives during the console's waits, so Unread shows how far a wait
 * went. Drawing goes to con.Screen, a model that reaches the terminal when the console flushes,
 * repaints or has to wait for a key. ClearScreen marks the takeover: without it a flush sends no
 * cells and WriteEnd writes nothing.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cells/mode_bytes.h"
#include "support/key_presses.h"
#include "support/screen_text.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

TEST(Console, ReadsScriptedKeysInOrder) {
  ScriptTerminal term("a\r");
  Console con(term);
  EXPECT_EQ(con.ReadKey(), Ch('a'));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Enter, 0}));
  EXPECT_EQ(con.ReadKey(), std::nullopt);
  EXPECT_EQ(con.ReadKey(), std::nullopt) << "the end of input stays the end";
}

// Enter comes as a later keystroke, so the first Esc runs out of time and stands alone. The "[D"
// comes soon enough to join the second Esc, and three bytes from two reads make one Left. The last
// Esc is settled by the end of input, which is reported only after it.
TEST(Console, LoneEscIsTheEscKeyOnlyWhenNoSequenceFollowsInTime) {
  ScriptTerminal term("", true);
  term.Later("\x1b").Later("\r").Later("\x1b").Soon("[D").Later("\x1b");
  Console con(term);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Esc, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Enter, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Left, 0})) << "a sequence split across reads";
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Esc, 0})) << "an Esc right before the end";
  EXPECT_EQ(con.ReadKey(), std::nullopt);
}

// The break is pending before the first read, with x also there. ReadKey hands out the break first
// and clears it, so the second call gets x: a break costs no typed key.
TEST(Console, BreakComesBeforeQueuedKeysAndOnlyOnce) {
  ScriptTerminal term("x", true);
  term.BreakNow();
  Console con(term);
  EXPECT_TRUE(con.KeyWaiting());
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Break, 0}));
  EXPECT_EQ(con.ReadKey(), Ch('x'));
}

// Nothing is there when ReadKey starts, so it blocks. The break ends that wait without a byte
// having been read, and y is left for the next call.
TEST(Console, BreakDuringAWaitWakesReadKey) {
  ScriptTerminal term("", true);
  term.BreakLater().Later("y");
  Console con(term);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Break, 0}));
  EXPECT_EQ(con.ReadKey(), Ch('y'));
}

TEST(Console, WaitForKeyOnATerminalIgnoresKeysAlreadyWaitingAndConsumesNothing) {
  ScriptTerminal term("ab", true);
  term.Later("c").Later("d");
  Console con(term);
  con.WaitForKey();
  // The wait moved a, b and c from the terminal into the console's queue, so only d is left here,
  // and the reads below still get all three in order.
  EXPECT_EQ(term.Unread(), "d") << "the wait ended on c, not on a or b";
  EXPECT_EQ(con.ReadKey(), Ch('a'));
  EXPECT_EQ(con.ReadKey(), Ch('b'));
  EXPECT_EQ(con.ReadKey(), Ch('c'));
}

TEST(Console, WaitForKeyIsNotEndedByAnEscTypedBeforeIt) {
  // A lone Esc waits for the rest of a possible sequence: it is still a key typed ahead.
  ScriptTerminal term("\x1b", true);
  term.Later("c").Later("d");
  Console con(term);
  // The Esc has to be settled as a key before the wait for a new one begins. If it were still half
  // decoded, its time running out would look like a fresh key and end the wait with c unread.
  con.WaitForKey();
  EXPECT_EQ(term.Unread(), "d") << "the wait ended on c, not on the Esc";
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Esc, 0}));
  EXPECT_EQ(con.ReadKey(), Ch('c'));
}

// The a was typed ahead and doesn't count, so only the end of input can finish the first wait. The
// second wait starts with the end already reached and must return too, not block.
TEST(Console, WaitForKeyOnATerminalEndsAtTheEndOfInput) {
  ScriptTerminal term("a", true);
  Console con(term);
  con.WaitForKey();
  EXPECT_EQ(con.ReadKey(), Ch('a'));
  con.WaitForKey();
  EXPECT_EQ(con.ReadKey(), std::nullopt);
}

TEST(Console, WaitForKeyInAScriptEndsOnTheNextKeyWithoutTakingIt) {
  ScriptTerminal term("ab");
  term.Later("c");
  Console con(term);
  con.WaitForKey();
  EXPECT_EQ(term.Unread(), "c") << "a script has no type-ahead to skip";
  EXPECT_EQ(con.ReadKey(), Ch('a'));

  // With no key to come, the wait has to read as far as the end of the script and return there.
  ScriptTerminal empty("");
  Console ended(empty);
  ended.WaitForKey();
  EXPECT_TRUE(empty.InputEnded());
}

TEST(Console, DiscardKeysDropsTheQueueAndTheSystemsTypeAhead) {
  ScriptTerminal term("ab", true);
  term.Later("c");
  Console con(term);
  EXPECT_TRUE(con.KeyWaiting());
  // KeyWaiting has already moved a and b into the console's queue, so emptying the terminal alone
  // would leave them. The c arrives only during a later wait and so survives.
  con.DiscardKeys();
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_EQ(term.Discards(), 1);
  EXPECT_EQ(con.ReadKey(), Ch('c'));
}

TEST(Console, DrawsNothingBeforeTheFirstClearButSoundsBells) {
  ScriptTerminal term("", true);
  Console con(term);
  con.Screen.Beep();
  con.Screen.Beep();
  con.Flush();
  EXPECT_EQ(term.Output(), "\a\a");
  con.Flush();
  EXPECT_EQ(term.Writes(), 1) << "nothing to send, nothing written";
}

// Where the terminal marks pastes, the first frame asks it to, once, and the stream hears
// of it before that frame goes out, so that an end from then on turns it off (the ends' own
// bytes are the backend's); elsewhere nothing is asked.
TEST(Console, TheFirstFrameTurnsPasteMarksOnWhereTheTerminalHasThem) {
  for (bool marks : {true, false}) {
    SCOPED_TRACE(marks);
    ScriptTerminal term("", true);
    TerminalAbilities abilities;
    abilities.BracketedPaste = marks;
    term.SetAbilities(abilities);
    Console con(term);
    con.Screen.Beep();
    con.Flush();  // before the screen starts: no frame
    EXPECT_EQ(term.PasteMarksAskedAt(), std::nullopt);
    con.Screen.ClearScreen();
    con.Flush();
    con.Screen.Print("x");
    // A repaint sends every cell again, which makes it the frame most likely to ask for the marks
    // a second time.
    con.Repaint();
    const std::string& out = term.Output();
    const std::size_t on = out.find(PasteMarksOnBytes);
    EXPECT_EQ(out.find(PasteMarksOffBytes), std::string::npos);
    if (!marks) {
      EXPECT_EQ(on, std::string::npos);
      EXPECT_EQ(term.PasteMarksAskedAt(), std::nullopt);
      continue;
    }
    ASSERT_NE(on, std::string::npos);
    // Both values are offsets into the output. The bell went out earlier, so they agree only if
    // the stream was told after that write and before the bytes that turn the marks on.
    EXPECT_EQ(on, term.PasteMarksAskedAt()) << "with the first frame's write";
    EXPECT_EQ(out.find(PasteMarksOnBytes, on + 1), std::string::npos) << "once";
  }
}

TEST(Console, FlushSendsCellsAndBellsInOneWrite) {
  ScriptTerminal term("", true);
  Console con(term);
  con.Screen.ClearScreen();
  con.Screen.Print("hello");
  con.Screen.Beep();
  con.Flush();
  EXPECT_EQ(term.Writes(), 1);
  EXPECT_EQ(Bells(term.Output()), 1);
  EXPECT_EQ(term.Output().back(), '\a');
}

TEST(Console, RepaintSendsTheWholeScreenAgain) {
  ScriptTerminal term("", true);
  Console con(term);
  con.Screen.ClearScreen();
  con.Screen.Print("hello");
  con.Flush();
  std::string first = term.Output();
  term.ClearOutput();
  con.Flush();
  EXPECT_EQ(term.Output(), "") << "nothing changed";
  // A flush sends only what differs from the last one, hence the empty output above. A repaint
  // must not rely on that record: it gives the first paint's bytes again although no cell changed.
  con.Repaint();
  EXPECT_EQ(term.Output(), first);
}

// One column short of 80 is enough to hide the screen: the notice goes out in place of the cells.
TEST(Console, ATooSmallWindowShowsTheNoticeAndKeysWaitUntilItGrows) {
  ScriptTerminal term("", true);
  term.SetSize({24, 79});
  term.Later("a").ResizeLater({25, 100}).Later("b");
  Console con(term);
  con.Screen.ClearScreen();
  con.Screen.Print("hello");
  con.Flush();
  EXPECT_NE(term.Output().find(TooSmallNotice), std::string::npos);
  EXPECT_EQ(term.Output().find("hello"), std::string::npos);
  term.ClearOutput();

  // Printed while the notice is up, so it changes the model only. It must show up in the paint
  // that follows the resize.
  con.Screen.Print(" world");
  // "a" arrives while nothing can be seen: it is acted on only after the resize.
  EXPECT_EQ(con.ReadKey(), Ch('a'));
  EXPECT_EQ(term.Unread(), "b");
  EXPECT_NE(term.Output().find("world"), std::string::npos) << "repainted before the key";

  ScriptTerminal fresh("", true);
  fresh.SetSize({25, 100});
  Console reference(fresh);
  // The copy has the same cells, and its first flush is a full paint. Equal output shows that
  // growing the window paints everything anew, with no cell of the notice taken for screen
  // content.
  reference.Screen = con.Screen;
  reference.Flush();
  EXPECT_EQ(term.Output(), fresh.Output()) << "a full paint of the same cells";
  EXPECT_EQ(con.ReadKey(), Ch('b'));
}

TEST(Console, ACtrlCQueuedInATooSmallWindowActsAtOnceAndDropsTheKeysBeforeIt) {
  ScriptTerminal term("ab\x03", true);
  term.SetSize({20, 60});
  term.Later("c").ResizeLater({25, 80}).Later("d");
  Console con(term);
  con.Screen.ClearScreen();
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::CtrlC, 0}));
  EXPECT_EQ(term.Unread(), "cd") << "no wait for the window";
  // The c is held back like any key in a small window until the size reaches 25 x 80, which is
  // large enough.
  EXPECT_EQ(con.ReadKey(), Ch('c')) << "a and b are gone";
}

TEST(Console, WaitForKeyInATooSmallWindowEndsOnlyOnACtrlCOrOnceItGrows) {
  ScriptTerminal term("", true);
  term.SetSize({20, 60});
  term.Later("x").Later("\x03").Later("y");
  Console con(term);
  con.Screen.ClearScreen();
  con.WaitForKey();
  EXPECT_EQ(term.Unread(), "y");

  // Here x is typed while the window is small and doesn't end the wait by itself. Once the window
  // has 24 x 80, the smallest size that will do, the x already queued ends it, so y is never
  // waited for.
  ScriptTerminal grows("", true);
  grows.SetSize({20, 60});
  grows.Later("x").ResizeLater({24, 80}).Later("y");
  Console con2(grows);
  con2.Screen.ClearScreen();
  con2.WaitForKey();
  EXPECT_EQ(grows.Unread(), "y");
  EXPECT_EQ(con2.ReadKey(), Ch('x')) << "nothing consumed";
}

// The notice's lines as positioned in the output: none wider than the window.
std::vector<std::string> NoticeLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // A move to column 1 ends in ";1H". The text after it runs to the next escape sequence or to the
  // end of the output, and empty pieces are dropped.
  while ((at = output.find(";1H", at)) != std::string::npos) {
    at += 3;
    std::size_t end = output.find('\x1b', at);
    std::string line = output.substr(at, end == std::string::npos ? end : end - at);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Words move to the next line when they don't fit, and a word wider than the window is cut. At 10
// columns "least 80 x" fits exactly and 24 goes below; at 4, "least" becomes "leas" and "t", and
// the "t" still shares its line with 80.
TEST(Console, TheNoticeIsWrappedOrCutToTheWindowsWidth) {
  struct Case {
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {79, {"Please make this window at least 80 x 24"}},
      {30, {"Please make this window at", "least 80 x 24"}},
      {10, {"Please", "make this", "window at", "least 80 x", "24"}},
      {4, {"Plea", "se", "make", "this", "wind", "ow", "at", "leas", "t 80", "x 24"}},
  };
  for (const Case& c : cases) {
    ScriptTerminal term("", true);
    term.SetSize({24, c.columns});
    Console con(term);
    con.Screen.ClearScreen();
    con.Flush();
    EXPECT_EQ(NoticeLines(term.Output()), c.lines) << c.columns << " columns";
  }
}

TEST(Console, TheEndSequencePutsTheCursorWhereTheModelHasItInTheColoursInForce) {
  struct Case {
    int row, column;
    bool wrap;  // a character written into column 80 first
    TerminalSize size;
    std::string expected;
    // The colours come first, then column 1 of the row below the cursor: row 5 gives row 6. With
    // no row below, a line feed on the last row makes one. After a wrap from row 21 the cursor
    // already belongs at the start of row 22, so that row serves.
    std::string signal_end;  // WriteEnd(true): on a fresh line
  } cases[] = {
      {5, 33, false, {25, 80}, "\x1b[5;33H\x1b[93;44m", "\x1b[93;44m\x1b[6;1H"},
      // past the row's end
      {21, 80, true, {25, 80}, "\x1b[22;1H\x1b[93;44m", "\x1b[93;44m\x1b[22;1H"},
      // the window's last row
      {24, 80, true, {24, 80}, "\x1b[24;80H\r\n\x1b[93;44m", "\x1b[93;44m\x1b[24;1H\r\n"},
      {25, 10, false, {25, 80}, "\x1b[25;10H\x1b[93;44m", "\x1b[93;44m\x1b[25;1H\r\n"},
      // a taller window has a row below the screen for it
      {25, 10, false, {30, 100}, "\x1b[25;10H\x1b[93;44m", "\x1b[93;44m\x1b[26;1H"},
  };
  for (const Case& c : cases) {
    ScriptTerminal term("", true);
    term.SetSize(c.size);
    Console con(term);
    // What the end writes, alone.
    auto end = [&](bool fresh_line) {
      term.ClearOutput();
      con.WriteEnd(fresh_line);
      return term.Output();
    };
    EXPECT_EQ(end(false), "") << "nothing before the takeover";
    con.Screen.ClearScreen();
    con.Screen.MoveCursor(c.row, c.column);
    if (c.wrap) con.Screen.Print("x");
    // Colour 14 on 1 is bright yellow on blue, which the terminal knows as 93 and 44.
    con.Screen.SetColours(14, 1);
    con.Flush();  // the window's size is the one of the last flush
    EXPECT_EQ(end(false), c.expected) << c.row << "," << c.column;
    EXPECT_EQ(end(true), c.signal_end) << c.row << "," << c.column;
  }
}

TEST(Console, Rows24ShowTheScreenWithoutRow25) {
  auto paint = [](int rows) {
    ScriptTerminal term("", true);
    term.SetSize({rows, 80});
    Console con(term);
    con.Screen.ClearScreen();
    con.Screen.ToggleKeyLine();
    con.Flush();
    return term.Output();
  };
  std::string rows_24 = paint(24);
  EXPECT_EQ(rows_24.find(TooSmallNotice), std::string::npos);
  EXPECT_LT(rows_24.size(), paint(25).size()) << "the key line on row 25 is left out";
  // A larger terminal shows 25 rows in its corner; the paint's own erase of the whole
  // window (one ED) blanks the rest, in the terminal's default colours.
  std::string exact = paint(25);
  // insert throws when find gives npos, so this line also requires the paint to contain the erase.
  exact.insert(exact.find("\x1b[2J"), "\x1b[0m");
  EXPECT_EQ(paint(60), exact);
}

}  // namespace
}  // namespace zelkora
