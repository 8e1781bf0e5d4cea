/*
 * Checks the SVG drawn from a cell screen against exact text, so the order and spacing of elements
 * count too. Cells are 12 units wide and 24 high: column c starts at x = 12(c - 1), row r at y =
 * 24(r - 1), and text sits on a baseline 19 below the top of its row.
 */
#include "tools/screen_svg.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

// The body between <title> and </svg>: what the cells drew.
std::string Body(const std::string& svg) {
  const size_t start = svg.find("</title>\n");
  const size_t end = svg.rfind("</svg>");
  // Hands back the whole output, so the failed comparison shows what was drawn instead.
  if (start == std::string::npos || end == std::string::npos) return "(no body) " + svg;
  // 9 is the length of the closing title tag with its newline.
  return svg.substr(start + 9, end - start - 9);
}

TEST(ScreenSvg, DrawsRunsOfGlyphsAtTheirCellsWithBackgroundsAndTheCursor) {
  TextScreen screen;
  screen.ClearScreen();
  screen.SetColours(15, 1);
  screen.MoveCursor(1, 1);
  screen.Print("A&B");
  // Blanks inside a run are kept; another colour starts a new run, however close.
  screen.SetColours(14, 0);
  screen.MoveCursor(2, 3);
  screen.Print("<x  y>");
  screen.SetColours(11, 0);
  screen.Print("z");
  screen.PutGlyph(251);
  // 30 is 14 + 16: the same yellow as the first run on this row.
  screen.SetColours(30, 0);  // blinking yellow shows as yellow
  screen.Print("!");
  // Code 1 is the PC's smiling face, never a control character.
  screen.SetColours(9, 0);
  screen.MoveCursor(25, 78);
  screen.PutGlyph(1);
  // Back on the first yellow cell while the current colour is 9: the cursor is expected in the
  // cell's own foreground, over its lower half (y = 24 + 12 = 36).
  screen.MoveCursor(2, 3);
  screen.Cursor = CursorShape::HalfBlock;

  EXPECT_EQ(Body(ScreenSvg(screen, "a <small> screen")),
            "<rect x=\"0\" y=\"0\" width=\"960\" height=\"600\" fill=\"#000000\"/>\n"
            "<rect x=\"0\" y=\"0\" width=\"36\" height=\"24\" fill=\"#0000AA\"/>\n"
            "<text x=\"0 12 24\" y=\"19\" fill=\"#FFFFFF\" xml:space=\"preserve\">A&amp;B</text>\n"
            "<text x=\"24 36 48 60 72 84\" y=\"43\" fill=\"#FFFF55\" "
            "xml:space=\"preserve\">&lt;x  y&gt;</text>\n"
            "<text x=\"96 108\" y=\"43\" fill=\"#55FFFF\" xml:space=\"preserve\">z\u221A</text>\n"
            "<text x=\"120\" y=\"43\" fill=\"#FFFF55\" xml:space=\"preserve\">!</text>\n"
            "<text x=\"924\" y=\"595\" fill=\"#5555FF\" xml:space=\"preserve\">\u263A</text>\n"
            "<rect x=\"24\" y=\"36\" width=\"12\" height=\"12\" fill=\"#FFFF55\"/>\n");
  // Body cuts the title off, so its escaping is checked on the whole output.
  const std::string svg = ScreenSvg(screen, "a <small> screen");
  EXPECT_NE(svg.find("<title>a &lt;small&gt; screen</title>"), std::string::npos) << svg;
}

// Row 3 starts at y = 48, so the underline is 3 units high from 48 + 20 = 68 and the half block
// fills 60 to 72. The blank cell draws no text, which leaves the page background and the cursor as
// the whole body.
TEST(ScreenSvg, CursorShapes) {
  struct {
    CursorShape shape;
    std::string rect;  // at row 3, column 2, over a grey blank
  } cases[] = {
      {CursorShape::Underline,
       "<rect x=\"12\" y=\"68\" width=\"12\" height=\"3\" fill=\"#AAAAAA\"/>\n"},
      {CursorShape::HalfBlock,
       "<rect x=\"12\" y=\"60\" width=\"12\" height=\"12\" fill=\"#AAAAAA\"/>\n"},
      {CursorShape::Hidden, ""},
  };
  for (const auto& test : cases) {
    TextScreen screen;
    screen.ClearScreen();
    screen.MoveCursor(3, 2);
    screen.Cursor = test.shape;
    EXPECT_EQ(
        Body(ScreenSvg(screen, "")),
        "<rect x=\"0\" y=\"0\" width=\"960\" height=\"600\" fill=\"#000000\"/>\n" + test.rect);
  }
}

}  // namespace
}  // namespace zelkora
