/*
 * Drives text screens through printing, cursor moves, colour changes, scrolling and the key line,
 * then compares the cursor and cells with expected values. Tables of cases pair an action with the
 * state it must leave, and a loop runs each action on a freshly cleared screen, so no case depends
 * on the one before. Cursor state is read as row, column and a wrap-pending flag, because column
 * 80 alone does not tell whether the next character lands there or on the next row. Row text and
 * cell colours are read back through the support helpers, which show some codes in braces, such as
 * {0x0D}.
 */
#include "cells/text_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "support/screen_text.h"
#include "support/stop_of.h"

namespace zelkora {
namespace {

// The defaulted comparison covers all three fields, so {1, 80, true} and {1, 80, false} are
// unequal although both name the same cell.
struct CursorAt {
  int Row;
  int Column;
  bool WrapPending;
  friend bool operator==(const CursorAt&, const CursorAt&) = default;
};

// GoogleTest uses this operator to print a cursor when an expectation fails, for example "1,80
// wrap-pending". It finds it by argument-dependent lookup, so it has to stay in the namespace of
// CursorAt.
std::ostream& operator<<(std::ostream& out, const CursorAt& c) {
  return out << c.Row << "," << c.Column << (c.WrapPending ? " wrap-pending" : "");
}

CursorAt CursorOf(const TextScreen& screen) {
  return {screen.Row(), screen.Column(), screen.WrapPending()};
}

// A screen as the program has it after its first clear: blank, 7 on 0, cursor home.
TextScreen ClearedScreen() {
  TextScreen screen;
  screen.ClearScreen();
  return screen;
}

// Fills rows 1 to 25 with "row N" so that scrolling shows.
void NumberRows(TextScreen& screen) {
  // Row 25 is numbered too, which works only while the key line is off, since MoveCursor refuses
  // that row otherwise. The short texts never reach column 80, so numbering itself scrolls
  // nothing.
  for (int row = 1; row <= ScreenRows; ++row) {
    screen.MoveCursor(row, 1);
    screen.Print("row " + std::to_string(row));
  }
}

// One row of the printing table. An empty rows list means that only the cursor is checked; an
// empty text in it means that the row must read as blank.
struct PrintCase {
  const char* name;
  std::function<void(TextScreen&)> act;
  CursorAt cursor;
  std::vector<std::pair<int, std::string>> rows;  // row number, expected RowText
};

TEST(TextScreen, PrintingLineEndsAndControlCodes) {
  // The lambdas below capture this string by reference, so it must live as long as the table that
  // holds them.
  const std::string eighty(80, 'x');
  const PrintCase cases[] = {
      {"line end after column 80 does not add a blank row",
       [&](TextScreen& s) {
         // The 80th character leaves the cursor on row 1, wrap-pending, so the line end takes it
         // to row 2 and not row 3.
         s.PrintLine(std::string(80, 'a'));
         s.Print("b");
       },
       {2, 2, false},
       {{1, std::string(80, 'a')}, {2, "b"}, {3, ""}}},
      {"80 characters leave the cursor wrap-pending on column 80",
       [&](TextScreen& s) { s.Print(eighty); },
       {1, 80, true},
       {{1, eighty}, {2, ""}}},
      {"the character after a wrap-pending cursor goes to column 1 of the next row",
       [&](TextScreen& s) {
         s.Print(eighty);
         s.Print("y");
       },
       {2, 2, false},
       {{1, eighty}, {2, "y"}}},
      {"an empty text keeps the wrap-pending state",
       [&](TextScreen& s) {
         s.Print(eighty);
         s.Print("");
       },
       {1, 80, true},
       {}},
      {"a line end from wrap-pending moves one row only",
       [&](TextScreen& s) {
         // CR uses up the pending wrap: the cursor goes from 1,80 to 2,1, and z then leaves it at
         // 2,2.
         s.Print(eighty);
         s.Print("\rz");
       },
       {2, 2, false},
       {{2, "z"}, {3, ""}}},
      {"LF and CR are both line ends; the row left keeps its cells",
       [&](TextScreen& s) {
         // The last line end is printed from column 1 of a filled row, to show that it moves the
         // cursor without erasing "abc".
         s.Print("abc\ndef\rg");
         s.MoveCursor(1, 1);
         s.Print("\n");
       },
       {2, 1, false},
       {{1, "abc"}, {2, "def"}, {3, "g"}}},
      {"tab from column 1 continues at column 9",
       [&](TextScreen& s) { s.Print("\tA"); },
       {1, 10, false},
       {{1, "        A"}}},
      {"tab from column 9 continues at column 17",
       [&](TextScreen& s) { s.Print("12345678\tB"); },
       {1, 18, false},
       {{1, "12345678        B"}}},
      {"tab from column 73 blanks to column 80 and leaves wrap-pending",
       [&](TextScreen& s) {
         // The next stop would be column 81, so the tab writes eight blanks, in columns 73 to 80,
         // and ends like a character printed in column 80.
         s.MoveCursor(1, 73);
         s.Print("\t");
       },
       {1, 80, true},
       {}},
      {"tab on column 80 writes one blank and leaves wrap-pending",
       [&](TextScreen& s) {
         s.MoveCursor(1, 80);
         s.Print("\t");
       },
       {1, 80, true},
       {}},
      {"tab from wrap-pending starts on the next row",
       [&](TextScreen& s) { s.Print(eighty + "\tC"); },
       {2, 10, false},
       {{2, "        C"}}},
      {"code 11 homes the cursor and ends wrap-pending",
       [&](TextScreen& s) {
         // Only the cursor goes home: H replaces the first x, and the other 79 stay. Were the wrap
         // still pending, H would land on row 2.
         s.Print(eighty +
                 "\x0b"
                 "H");
       },
       {1, 2, false},
       {{1, "H" + eighty.substr(1)}, {2, ""}}},
      {"code 12 clears the screen",
       [&](TextScreen& s) {
         // The literal is split because d is a hexadecimal digit and would otherwise be read as
         // part of the \x0c escape.
         s.Print(
             "abc\x0c"
             "d");
       },
       {1, 2, false},
       {{1, "d"}}},
      {"code 28 moves right and from column 80 to the next row",
       [&](TextScreen& s) {
         s.MoveCursor(3, 80);
         s.Print(
             "\x1c"
             "R");
       },
       {4, 2, false},
       {{4, "R"}}},
      {"code 28 on column 80 of row 24 stays",
       [&](TextScreen& s) {
         // Moving right here would need row 25, and a cursor move does not scroll, so the code has
         // no effect.
         s.MoveCursor(24, 80);
         s.Print("\x1c");
       },
       {24, 80, false},
       {}},
      {"code 29 moves left and from column 1 to column 80 of the row above",
       [&](TextScreen& s) {
         // The cursor goes from 5,1 to 4,80. Writing L there fills the last column, which is why
         // the case ends wrap-pending.
         s.MoveCursor(5, 1);
         s.Print(
             "\x1d"
             "L");
       },
       {4, 80, true},
       {{4, std::string(79, ' ') + "L"}}},
      {"code 29 on row 1, column 1 stays",
       [&](TextScreen& s) { s.Print("\x1d"); },
       {1, 1, false},
       {}},
      {"code 29 from wrap-pending steps back to column 79",
       [&](TextScreen& s) {
         // The pending cursor counts as standing on column 80, so one step left gives 79. There m
         // replaces an x, and the cursor moves on to column 80 with no wrap pending.
         s.Print(eighty +
                 "\x1d"
                 "m");
       },
       {1, 80, false},
       {{1, std::string(78, 'x') + "mx"}, {2, ""}}},
      {"code 30 moves up, not from row 1",
       [&](TextScreen& s) {
         // The first code 30 goes from row 2 to row 1 and the second does nothing. The column
         // stays 5 throughout, so U ends at 1,6.
         s.MoveCursor(2, 5);
         s.Print(
             "\x1e\x1e"
             "U");
       },
       {1, 6, false},
       {{1, "    U"}}},
      {"code 31 moves down to row 24 at most",
       [&](TextScreen& s) {
         // The first code 31 reaches row 24 and the second is ignored: it neither enters row 25
         // nor scrolls.
         s.MoveCursor(23, 5);
         s.Print(
             "\x1f\x1f"
             "D");
       },
       {24, 6, false},
       {{24, "    D"}}},
      {"codes 8 and 27 and the others are written as glyphs",
       [&](TextScreen& s) { s.Print(std::string("\x08\x1b\x00\x7f\xff\x01", 6)); },
       {1, 7, false},
       {{1, "{0x08}{0x1B}{0x00}{0x7F}{0xFF}{0x01}"}}},
      {"code 7 writes nothing",
       [&](TextScreen& s) {
         s.Print(
             "a\x07"
             "b");
       },
       {1, 3, false},
       {{1, "ab"}}},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen = ClearedScreen();
    c.act(screen);
    EXPECT_EQ(CursorOf(screen), c.cursor);
    for (const auto& [row, text] : c.rows)
      EXPECT_EQ(ReadableRow(screen, row), text) << "row " << row;
  }
}

// Bells from code 7 and from Beep add up in one count, here 2 + 1 = 3. Taking the count sets it
// back to zero, and the cursor does not move.
TEST(TextScreen, BellIsCountedUntilTaken) {
  TextScreen screen = ClearedScreen();
  screen.Print("\a\a");
  screen.Beep();
  EXPECT_EQ(screen.TakeBells(), 3);
  EXPECT_EQ(screen.TakeBells(), 0);
  EXPECT_EQ(CursorOf(screen), (CursorAt{1, 1, false}));
}

TEST(TextScreen, ScrollingMovesRowsOneTo24AndKeepsRow25) {
  struct Case {
    const char* name;
    std::function<void(TextScreen&)> act;
    bool scrolled;
    CursorAt cursor;
  } cases[] = {
      {"line end on row 24 scrolls",
       [](TextScreen& s) { s.MoveCursor(24, 10), s.PrintLine(""); },
       true,
       {24, 1, false}},
      {"line end on row 23 does not scroll",
       [](TextScreen& s) { s.MoveCursor(23, 10), s.PrintLine(""); },
       false,
       {24, 1, false}},
      {"printing past column 80 of row 24 scrolls",
       [](TextScreen& s) { s.MoveCursor(24, 80), s.Print("ab"); },
       true,
       {24, 2, false}},
      {"column 80 of row 24 alone does not scroll",
       [](TextScreen& s) { s.MoveCursor(24, 80), s.Print("a"); },
       false,
       {24, 80, true}},
      {"line end on row 25 goes to row 24 and scrolls",
       [](TextScreen& s) { s.MoveCursor(25, 3), s.PrintLine(""); },
       true,
       {24, 1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen = ClearedScreen();
    NumberRows(screen);
    // The rows were numbered in 7 on 0, so a different pair now makes a row brought in by
    // scrolling distinguishable from an old blank one.
    screen.SetColours(14, 1);
    c.act(screen);
    EXPECT_EQ(CursorOf(screen), c.cursor);
    EXPECT_EQ(ReadableRow(screen, 25), "row 25");
    if (c.scrolled) {
      EXPECT_EQ(ReadableRow(screen, 1), "row 2");
      // Only the first six characters are compared, because the case that prints "ab" from column
      // 80 leaves its a at the end of this row.
      EXPECT_EQ(ReadableRow(screen, 23).substr(0, 6), "row 24");
      // The row brought in is blank in the colours in force.
      EXPECT_EQ(CellText(screen, 24, 79), "  14/1");
    } else {
      // Column 79 is read and not column 80, since one of these cases writes an a in column 80 in
      // the new colours.
      EXPECT_EQ(ReadableRow(screen, 1), "row 1");
      EXPECT_EQ(CellText(screen, 24, 79), "  7/0");
    }
  }
}

TEST(TextScreen, ScrollAfterWrapKeepsTheCharacterInColumn80) {
  TextScreen screen = ClearedScreen();
  screen.MoveCursor(24, 79);
  // x and y fill columns 79 and 80 of row 24. The scroll waits for z, so y moves up to row 23 with
  // its row and is not lost.
  screen.Print("xyz");
  EXPECT_EQ(ReadableRow(screen, 23), std::string(78, ' ') + "xy");
  EXPECT_EQ(ReadableRow(screen, 24), "z");
}

TEST(TextScreen, WritesTakeTheColoursInForce) {
  TextScreen screen = ClearedScreen();
  screen.SetColours(15, 1);
  screen.Print("A");
  screen.SetColours(14, 0);
  // The tab writes its blanks in columns 2 to 8 in 14 on 0, so it colours the cells it passes, and
  // B follows in column 9.
  screen.Print("\tB");
  screen.SetColours(31, 15);
  screen.PutGlyph(0xFB);
  EXPECT_EQ(CellText(screen, 1, 1), "A 15/1");
  EXPECT_EQ(CellText(screen, 1, 2), "  14/0");
  EXPECT_EQ(CellText(screen, 1, 9), "B 14/0");
  EXPECT_EQ(CellText(screen, 1, 10), "{0xFB} 31/15");
  EXPECT_EQ(CellText(screen, 1, 11), "  7/0");
  EXPECT_EQ(screen.Foreground(), 31);
  EXPECT_EQ(screen.Background(), 15);
}

TEST(TextScreen, ClearScreenUsesTheColoursInForceAndMarksTheScreenCleared) {
  TextScreen screen;
  EXPECT_FALSE(screen.WasCleared());
  screen.MoveCursor(10, 10);
  screen.Print("text");
  screen.SetColours(14, 0);
  screen.ClearScreen();
  EXPECT_TRUE(screen.WasCleared());
  EXPECT_EQ(CursorOf(screen), (CursorAt{1, 1, false}));
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      // An assertion that ends the test is used here, so a faulty clear reports one cell and not
      // every cell of the screen.
      ASSERT_EQ(CellText(screen, row, column), "  14/0") << row << "," << column;
    }
  }
  // Printing code 12 must set the cleared mark just as a direct ClearScreen call does.
  TextScreen by_code;
  by_code.Print("\f");
  EXPECT_TRUE(by_code.WasCleared());
}

TEST(TextScreen, KeyLine) {
  const std::string fields =
      "1       2       3       4       5       6       7       8       9       10";
  TextScreen screen = ClearedScreen();
  screen.SetColours(15, 1);
  // Filling row 1 leaves the cursor wrap-pending, so the check after the toggle also shows that
  // drawing row 25 preserves that flag.
  screen.Print(std::string(80, 'w'));
  screen.ToggleKeyLine();
  EXPECT_TRUE(screen.KeyLineOn());
  EXPECT_EQ(ReadableRow(screen, 25), fields);
  EXPECT_EQ(CellText(screen, 25, 80), "  15/1");
  EXPECT_EQ(CursorOf(screen), (CursorAt{1, 80, true})) << "toggling leaves the cursor alone";

  // A clear with the line on blanks rows 1 to 24 and draws the line again.
  screen.SetColours(7, 0);
  screen.ClearScreen();
  EXPECT_EQ(ReadableRow(screen, 1), "");
  EXPECT_EQ(ReadableRow(screen, 25), fields);
  EXPECT_EQ(CellText(screen, 25, 1), "1 7/0");

  screen.SetColours(10, 2);
  screen.MoveCursor(5, 7);
  // Switching the line off blanks row 25 in the colours in force at that moment, 10 on 2, not in
  // those the line was drawn with.
  screen.ToggleKeyLine();
  EXPECT_FALSE(screen.KeyLineOn());
  EXPECT_EQ(ReadableRow(screen, 25), "");
  EXPECT_EQ(CellText(screen, 25, 1), "  10/2");
  EXPECT_EQ(CursorOf(screen), (CursorAt{5, 7, false}));
  screen.MoveCursor(25, 1);  // allowed again with the line off
}

// Half the length is rounded up: 31 characters give 41 - 16 = 25, and 30 give 41 - 15 = 26. A
// length of 80 starts at column 1 and just fits.
TEST(TextScreen, CentredPrintStartsAtColumn41MinusHalfTheLength) {
  const std::pair<int, int> cases[] = {{80, 1},  {79, 1},  {64, 9}, {44, 19},
                                       {31, 25}, {30, 26}, {2, 40}, {1, 40}};
  for (const auto& [length, column] : cases) {
    SCOPED_TRACE("length " + std::to_string(length));
    TextScreen screen = ClearedScreen();
    screen.CentredPrint(7, std::string(static_cast<std::size_t>(length), 'c'));
    EXPECT_EQ(ReadableRow(screen, 7), std::string(column - 1, ' ') + std::string(length, 'c'));
  }
  TextScreen screen = ClearedScreen();
  // Starting from a wrap-pending cursor shows that centring an empty text still moves the cursor,
  // to column 41, and ends the pending wrap.
  screen.Print(std::string(80, 'x'));
  screen.CentredPrint(5, "");
  EXPECT_EQ(CursorOf(screen), (CursorAt{5, 41, false}));
  EXPECT_EQ(ReadableRow(screen, 5), "");
}

TEST(TextScreen, PutGlyphAndPutPlainWriteCodesWithoutControlAction) {
  TextScreen screen = ClearedScreen();
  screen.SetColours(4, 2);
  screen.MoveCursor(2, 1);
  screen.Print("ab");
  screen.SetColours(15, 0);
  screen.MoveCursor(2, 1);
  // PutPlain keeps the colours already in the cell, 4 on 2, while PutGlyph on the next cell
  // applies those in force, 15 on 0. Codes 13 and 10 would be line ends in Print, but here each
  // takes one cell.
  screen.PutPlain(13);
  screen.PutGlyph(10);
  EXPECT_EQ(CellText(screen, 2, 1), "{0x0D} 4/2");
  EXPECT_EQ(CellText(screen, 2, 2), "{0x0A} 15/0");
  EXPECT_EQ(CursorOf(screen), (CursorAt{2, 3, false}));

  // Wrap-pending and the scroll apply as for a printed character.
  screen.MoveCursor(24, 80);
  screen.PutPlain('p');
  EXPECT_EQ(CursorOf(screen), (CursorAt{24, 80, true}));
  // The pending wrap scrolls first and then q is written. PutPlain keeps the colours of the new
  // blank row, which is why q shows 15 on 0.
  screen.PutPlain('q');
  EXPECT_EQ(ReadableRow(screen, 23), std::string(79, ' ') + "p");
  EXPECT_EQ(CellText(screen, 24, 1), "q 15/0") << "the row scrolled in took the colours in force";
  EXPECT_EQ(CursorOf(screen), (CursorAt{24, 2, false}));
}

TEST(TextScreen, ArgumentsOutOfRangeStopWithError5) {
  struct Case {
    const char* name;
    std::function<void(TextScreen&)> act;
  } refused[] = {
      {"MoveCursor row 0", [](TextScreen& s) { s.MoveCursor(0, 1); }},
      {"MoveCursor row 26", [](TextScreen& s) { s.MoveCursor(26, 1); }},
      {"MoveCursor column 0", [](TextScreen& s) { s.MoveCursor(1, 0); }},
      {"MoveCursor column 81", [](TextScreen& s) { s.MoveCursor(1, 81); }},
      {"MoveCursor row 25 with the key line on",
       [](TextScreen& s) { s.ToggleKeyLine(), s.MoveCursor(25, 1); }},
      {"SetColours foreground 32", [](TextScreen& s) { s.SetColours(32, 0); }},
      {"SetColours background 16", [](TextScreen& s) { s.SetColours(0, 16); }},
      {"SetColours negative foreground", [](TextScreen& s) { s.SetColours(-1, 0); }},
      {"SetColours negative background", [](TextScreen& s) { s.SetColours(0, -1); }},
      {"Blanks -1", [](TextScreen&) { Blanks(-1); }},
      {"CentredPrint row 0", [](TextScreen& s) { s.CentredPrint(0, "x"); }},
      {"CentredPrint row 25", [](TextScreen& s) { s.CentredPrint(25, "x"); }},
      {"CentredPrint of 81 characters",
       [](TextScreen& s) { s.CentredPrint(1, std::string(81, 'x')); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    TextScreen screen = ClearedScreen();
    // The position and colour set here differ from those of a cleared screen, so a refused call
    // that reset or altered them would show up in the checks below.
    screen.MoveCursor(3, 4);
    screen.SetColours(10, 0);
    // StopOf runs the call and gives back the code it stopped with, so the loop can go on to the
    // next case.
    EXPECT_EQ(StopOf([&] { c.act(screen); }), 5);
    EXPECT_EQ(screen.Row(), 3) << "a refused call changes nothing";
    EXPECT_EQ(screen.Foreground(), 10);
  }

  // The limits themselves are accepted.
  TextScreen screen = ClearedScreen();
  // Row 25 is open to MoveCursor while the key line is off, whereas CentredPrint accepts rows only
  // up to 24.
  screen.MoveCursor(25, 80);
  screen.MoveCursor(1, 1);
  screen.SetColours(31, 15);
  screen.SetColours(0, 0);
  screen.CentredPrint(24, std::string(80, 'x'));
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(80), std::string(80, ' '));
}

}  // namespace
}  // namespace zelkora
