/*
 * Tests PaintChanges and PaintNotice by drawing on a TextScreen, painting it and checking the
 * writes, either directly or by applying them to a FakeConsole. The ConsolePaintState passed from
 * call to call is what turns a later paint into a difference, so the order of paints within a test
 * matters, and a fresh state brings a full paint. Rows and columns count from 1 in the model and
 * from 0 in the writes and cursor places.
 */
#include "cells/console_paint.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "cells/cp437.h"
#include "cells/renderer.h"

namespace zelkora {
namespace {

// A console's cells, changed only through the paint's writes: what the window shows.
struct FakeConsole {
  std::array<ConsoleCell, ScreenRows * ScreenColumns> Cells{};
  ConsoleCursorPlace Place;
  ConsoleCursorLooks Looks;
  int CellsWritten = 0;

  // Paints have to be applied in order with none left out, since each one holds just the changes
  // since the paint before it.
  void Apply(const ConsolePaint& paint) {
    for (const ConsoleWrite& write : paint.Writes) {
      EXPECT_EQ(write.Cells.size(), static_cast<std::size_t>(write.Rows * write.Columns));
      for (int r = 0; r < write.Rows; ++r) {
        for (int c = 0; c < write.Columns; ++c) {
          // The source index steps by the write's own width and the target index by the screen's:
          // row 2, column 9 lands in cell 2 * 80 + 9 = 169.
          Cells[(write.Row + r) * ScreenColumns + write.Column + c] =
              write.Cells[r * write.Columns + c];
        }
      }
      CellsWritten += write.Rows * write.Columns;
    }
    // An unset place or look means no change, so the earlier value stays.
    if (paint.Place) Place = *paint.Place;
    if (paint.Looks) Looks = *paint.Looks;
  }

  // Rows whose cells differ from the model, as "row 3 column 7".
  std::string Differences(const TextScreen& screen, int rows = ScreenRows) const {
    std::string out;
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        // The expected cell comes from ConsoleCellOf itself, so this finds cells painted wrongly
        // or not at all, not a wrong mapping; the test of glyphs and attributes below covers that.
        if (!(Cells[TextScreen::Index(row, column)] == ConsoleCellOf(screen.At(row, column)))) {
          out += "row " + std::to_string(row) + " column " + std::to_string(column) + "; ";
        }
      }
    }
    return out;
  }
};

TEST(ConsolePaint, CellsAreGlyphsWithThePcAttribute) {
  // The attribute is background * 16 + foreground: 14 on 1 gives 0x1E. Foreground 30 is 14 plus 16
  // for blinking, which is dropped, so on background 9 it gives 0x9E.
  struct {
    Cell cell;
    ConsoleCell expected;
  } cases[] = {
      {{'A', 7, 0}, {u'A', 0x07}},        {{0, 7, 0}, {u' ', 0x07}},  // code 0 is a blank
      {{251, 14, 1}, {u'\u221A', 0x1E}},   // the selection mark, yellow on blue
      {{13, 15, 0}, {u'\u266A', 0x0F}},    // a control code shows its glyph
      {{0xB1, 30, 9}, {u'\u2592', 0x9E}},  // blinking shows steady; bright background
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleCellOf(c.cell), c.expected) << int(c.cell.Code);
  }
}

TEST(ConsolePaint, FirstPaintIsOneRectangleAndARepaintOfNothingWritesNothing) {
  TextScreen screen;
  screen.SetColours(15, 1);
  screen.ClearScreen();
  screen.Print("Title");
  ConsolePaintState state;
  ConsolePaint first = PaintChanges(screen, state);
  ASSERT_EQ(first.Writes.size(), 1u);
  EXPECT_EQ(first.Writes[0].Rows, ScreenRows);
  EXPECT_EQ(first.Writes[0].Columns, ScreenColumns);
  EXPECT_EQ(first.TextAttribute, std::optional<std::uint16_t>(0x1F)) << "the colours in force";
  FakeConsole console;
  console.Apply(first);
  EXPECT_EQ(console.Differences(screen), "");
  // The blank takes its background from the cells but has foreground 7: 0x17 here, although the
  // colours in force are 0x1F.
  EXPECT_EQ(first.BlankOutside, std::optional<std::uint16_t>(0x17))
      << "the rest of a larger window, in the background of most blank cells";

  // The first call has already brought the state up to date, so with the same screen every
  // optional part stays unset.
  ConsolePaint again = PaintChanges(screen, state);
  EXPECT_FALSE(again.BlankOutside);
  EXPECT_TRUE(again.Writes.empty());
  EXPECT_FALSE(again.Place);
  EXPECT_FALSE(again.Looks);
  EXPECT_FALSE(again.TextAttribute);
}

// The blanks outside the screen take the renderer's rule: a code that shows as the blank.
TEST(ConsolePaint, TheBlankOutsideTakesTheRenderersBlanks) {
  struct Case {
    std::uint8_t fill;  // every cell but the first, on background 4
    std::uint16_t expected;
  } cases[] = {
      {' ', 0x47},
      {0, 0x47},    // NUL shows as the blank
      {255, 0x27},  // a glyph to the renderer: the one blank on 2 decides
      {'x', 0x27},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.SetColours(7, 4);
    screen.ClearScreen();
    for (int row = 1; row <= ScreenRows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        screen.MoveCursor(row, column);
        // The first cell is left for the single blank on background 2. With a space as fill, 1999
        // blanks on 4 outvote it; with 'x' it is the only blank there is.
        if (row > 1 || column > 1) screen.PutGlyph(c.fill);
      }
    }
    screen.MoveCursor(1, 1);
    screen.SetColours(7, 2);
    screen.PutGlyph(' ');
    ConsolePaintState state;
    EXPECT_EQ(PaintChanges(screen, state).BlankOutside, std::optional<std::uint16_t>(c.expected))
        << int(c.fill);
  }
  TextScreen glyphs;
  glyphs.SetColours(7, 4);
  glyphs.ClearScreen();
  EXPECT_EQ(MostBlankBackground(glyphs, 0, Charset::Utf8), -1) << "no row, no blank";
  ConsolePaintState state;
  // Asking for 0 rows leaves no cell to count, and the -1 for no blank turns into background 0
  // with foreground 7.
  EXPECT_EQ(PaintChanges(glyphs, state, 0).BlankOutside, std::optional<std::uint16_t>(0x07))
      << "with no blank the window's blanks are black";
}

TEST(ConsolePaint, OnlyChangedRunsAreWritten) {
  TextScreen screen;
  screen.ClearScreen();
  ConsolePaintState state;
  // This full paint is dropped; it is needed so that the next one holds differences alone.
  PaintChanges(screen, state);
  screen.MoveCursor(3, 10);
  screen.Print("ab");
  screen.MoveCursor(3, 20);
  screen.Print("c");
  screen.MoveCursor(25, 80);
  screen.Print("z");  // the bottom-right cell
  ConsolePaint paint = PaintChanges(screen, state);
  // Columns 12 to 19 of row 3 did not change, so "ab" and "c" stay two separate runs. The third is
  // the last cell of the screen, where printing must not scroll the rows above.
  ASSERT_EQ(paint.Writes.size(), 3u);
  EXPECT_EQ(paint.Writes[0].Row, 2);
  EXPECT_EQ(paint.Writes[0].Column, 9);
  EXPECT_EQ(paint.Writes[0].Columns, 2);
  EXPECT_EQ(paint.Writes[1].Column, 19);
  EXPECT_EQ(paint.Writes[1].Columns, 1);
  EXPECT_EQ(paint.Writes[2].Row, 24);
  EXPECT_EQ(paint.Writes[2].Column, 79);
  EXPECT_EQ(paint.Writes[2].Cells[0].Glyph, u'z');
}

TEST(ConsolePaint, CursorFollowsTheModelInItsShapes) {
  TextScreen screen;
  screen.ClearScreen();
  ConsolePaintState state;
  ConsolePaint paint = PaintChanges(screen, state);
  ASSERT_TRUE(paint.Looks);
  EXPECT_FALSE(paint.Looks->Visible);

  screen.MoveCursor(5, 12);
  screen.Cursor = CursorShape::Underline;
  paint = PaintChanges(screen, state);
  EXPECT_EQ(paint.Place, (ConsoleCursorPlace{4, 11}));
  ASSERT_TRUE(paint.Looks);
  EXPECT_TRUE(paint.Looks->Visible);
  // The underline's exact size is left open; further down it only has to be smaller than the half
  // block's 50.
  const int underline = paint.Looks->Size;

  screen.Cursor = CursorShape::HalfBlock;
  paint = PaintChanges(screen, state);
  EXPECT_FALSE(paint.Place) << "it did not move";
  ASSERT_TRUE(paint.Looks);
  EXPECT_EQ(paint.Looks->Size, 50);
  EXPECT_LT(underline, paint.Looks->Size);

  screen.Cursor = CursorShape::Hidden;
  screen.MoveCursor(1, 80);
  screen.Print("x");  // wrap-pending: shown on column 80
  paint = PaintChanges(screen, state);
  // The place follows the model even while the cursor is hidden. After a print in column 80 it
  // stays at {0, 79} instead of moving on to {1, 0}.
  EXPECT_EQ(paint.Place, (ConsoleCursorPlace{0, 79}));
  ASSERT_TRUE(paint.Looks);
  EXPECT_FALSE(paint.Looks->Visible);
}

TEST(ConsolePaint, ATwentyFourRowWindowGetsRowsOneTo24AndNoCursorOnRow25) {
  TextScreen screen;
  screen.ClearScreen();
  screen.ToggleKeyLine();
  ConsolePaintState state;
  ConsolePaint paint = PaintChanges(screen, state, 24);
  ASSERT_EQ(paint.Writes.size(), 1u);
  EXPECT_EQ(paint.Writes[0].Rows, 24);
  // The key line is toggled on either side of the first paint, so whatever that changes on row 25
  // has to stay out of the second paint's writes.
  screen.ToggleKeyLine();
  screen.MoveCursor(25, 1);
  screen.Cursor = CursorShape::Underline;
  paint = PaintChanges(screen, state, 24);
  EXPECT_TRUE(paint.Writes.empty()) << "row 25 is not shown";
  ASSERT_TRUE(paint.Place);
  // The cursor on row 25 is held at the window's last row, 23 counted from 0, and hidden in spite
  // of its underline shape.
  EXPECT_EQ(paint.Place->Row, 23);
  // Read from the state because the cursor was hidden before as well, so the paint itself may
  // carry no new look.
  EXPECT_FALSE(state.Looks->Visible);

  paint = PaintChanges(screen, state, 25);
  ASSERT_EQ(paint.Writes.size(), 1u) << "another window size paints everything";
  EXPECT_EQ(paint.Writes[0].Rows, 25);
}

TEST(ConsolePaint, NoticeBlanksTheWindowAndLeavesNothingKnown) {
  ConsolePaintState state;
  TextScreen screen;
  screen.ClearScreen();
  PaintChanges(screen, state);
  ConsolePaint paint = PaintNotice({"Too small", "Disk full"}, 10, 5, state);
  ASSERT_EQ(paint.Writes.size(), 1u);
  const ConsoleWrite& write = paint.Writes[0];
  EXPECT_EQ(write.Rows, 10);
  EXPECT_EQ(write.Columns, 5);
  // The cells run row by row, 5 to a row: "Too small" is cut to "Too s" in cells 0 to 4, and "Disk
  // full" starts at cell 5.
  EXPECT_EQ(write.Cells[4].Glyph, u's');
  EXPECT_EQ(write.Cells[5].Glyph, u'D') << "cut at the window's width, not wrapped";
  EXPECT_EQ(write.Cells[10].Glyph, u' ');
  EXPECT_EQ(write.Cells[10].Attribute, 0x07);
  EXPECT_EQ(paint.Place, (ConsoleCursorPlace{2, 0})) << "below the last line";
  EXPECT_FALSE(paint.Looks->Visible);
  // The notice has overwritten the window, so the cells remembered from the last screen no longer
  // describe it.
  EXPECT_FALSE(state.Valid);

  // The cursor needs a row below the text, so a window of 3 rows has room for two of the four
  // lines: "c" on row 0, "d" on row 1 and the cursor on row 2.
  paint = PaintNotice({"a", "b", "c", "d"}, 3, 5, state);
  EXPECT_EQ(paint.Writes[0].Cells[0].Glyph, u'c') << "the last lines, as a terminal scrolls";
  EXPECT_EQ(paint.Writes[0].Cells[5].Glyph, u'd');
  EXPECT_EQ(paint.Place, (ConsoleCursorPlace{2, 0}));
}

// Random screens painted one after another leave the console showing each model exactly,
// and the diff writes fewer cells than full paints would.
TEST(ConsolePaint, ARunOfRandomChangesKeepsTheConsoleEqualToTheModel) {
  std::mt19937 random(14);  // fixed seed: the same run every time
  TextScreen screen;
  screen.ClearScreen();
  ConsolePaintState state;
  FakeConsole console;
  console.Apply(PaintChanges(screen, state));
  for (int step = 0; step < 200; ++step) {
    // 0 to 5 changes, so some steps repaint an unchanged screen.
    const int changes = static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
      screen.SetColours(static_cast<int>(random() % 32), static_cast<int>(random() % 16));
      // Starting no lower than row 24 with at most 11 glyphs, a text can reach row 25 but not the
      // end of the screen.
      screen.MoveCursor(static_cast<int>(random() % 24) + 1, static_cast<int>(random() % 80) + 1);
      std::string text(random() % 12, ' ');
      for (char& c : text) c = static_cast<char>(random() % 256);
      // PutGlyph takes any code from 0 to 255 as a glyph, control codes included; the cast keeps
      // codes above 127 from turning negative where char is signed.
      for (char c : text) screen.PutGlyph(static_cast<std::uint8_t>(c));
    }
    console.Apply(PaintChanges(screen, state));
    // Stops at the first step that differs, because later paints build on the same console and
    // would only repeat the difference.
    ASSERT_EQ(console.Differences(screen), "") << "step " << step;
  }
  // The limit is a twentieth of 200 full paints, 20000 cells. The first paint takes 2000, and 200
  // steps of at most 5 * 11 glyphs change no more than 11000, so the margin holds for any seed.
  EXPECT_LT(console.CellsWritten, 200 * ScreenRows * ScreenColumns / 20);
}

}  // namespace
}  // namespace zelkora
