// The cell model's changes for a console whose screen is cells with PC attributes (the
// Windows console): rectangles of changed cells with their glyphs and attributes, the
// cursor's place and looks, and the console's text colours. Pure: the backend makes the
// calls. Like the byte renderer it sends only what changed since the last paint.
#ifndef ZELKORA_CELLS_CONSOLE_PAINT_H_
#define ZELKORA_CELLS_CONSOLE_PAINT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cells/shown_cells.h"
#include "cells/text_screen.h"

namespace zelkora {

// One cell as the console holds it: the glyph as UTF-16, and the PC attribute (foreground
// in bits 0-3, background in bits 4-7; blinking foregrounds show steady).
struct ConsoleCell {
  char16_t Glyph = u' ';
  std::uint16_t Attribute = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// A rectangle of cells, 0-based from the screen's top-left, row by row.
struct ConsoleWrite {
  int Row = 0;
  int Column = 0;
  int Rows = 1;
  int Columns = 0;
  std::vector<ConsoleCell> Cells;
};

struct ConsoleCursorLooks {
  bool Visible = false;
  int Size = 25;  // percent of the cell that the cursor fills, from the bottom
  friend bool operator==(const ConsoleCursorLooks&, const ConsoleCursorLooks&) = default;
};

struct ConsoleCursorPlace {
  int Row = 0;  // 0-based
  int Column = 0;
  friend bool operator==(const ConsoleCursorPlace&, const ConsoleCursorPlace&) = default;
};

// What to send; each part only when it changed.
struct ConsolePaint {
  // Set on a paint from nothing known: the attribute to blank the window's cells outside
  // the screen with (a window larger than 80 x 25), before the writes.
  std::optional<std::uint16_t> BlankOutside;
  std::vector<ConsoleWrite> Writes;
  std::optional<ConsoleCursorPlace> Place;
  std::optional<ConsoleCursorLooks> Looks;
  std::optional<std::uint16_t> TextAttribute;  // the colours in force
};

// What the console is known to show. Valid false: nothing is known, paint everything.
struct ConsolePaintState : ShownCells {
  std::optional<ConsoleCursorPlace> Place;
  std::optional<ConsoleCursorLooks> Looks;
  std::optional<std::uint16_t> TextAttribute;
};

// The console cell of a model cell.
ConsoleCell ConsoleCellOf(const Cell& cell);

// What brings the console from state to screen (the first visible_rows rows; the cursor
// follows the model's, hidden or shown in its shape), and updates state. A first paint is
// one rectangle, with the rest of the window blanked in the background most blank cells
// of the screen have; later ones are one rectangle per run of changed cells in a row.
ConsolePaint PaintChanges(const TextScreen& screen, ConsolePaintState& state,
                          int visible_rows = ScreenRows);

// A window too small for the screen: blank in light grey on black, the lines from its
// top-left corner (each cut at its width; when they outnumber the rows, the last ones, as
// a terminal scrolls), the cursor hidden on the row below the last line. The state is left
// invalid.
ConsolePaint PaintNotice(const std::vector<std::string>& lines, int rows, int columns,
                         ConsolePaintState& state);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_CONSOLE_PAINT_H_
