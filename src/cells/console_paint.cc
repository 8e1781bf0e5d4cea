#include "cells/console_paint.h"

#include <algorithm>

#include "cells/colours.h"
#include "cells/cp437.h"
#include "cells/renderer.h"

namespace zelkora {
namespace {

// The PC's underline is two scan lines of sixteen; its insert-mode cursor the lower half.
constexpr int UnderlineSize = 12;
constexpr int HalfBlockSize = 50;
constexpr int HiddenSize = 25;  // the size has to be valid even while hidden
// The foreground of the blanks outside the screen: only their background shows.
constexpr int BlankForeground = LightGrey;

std::uint16_t AttributeOf(int fg, int bg) {
  return static_cast<std::uint16_t>((fg & 15) | ((bg & 15) << 4));
}

ConsoleWrite WriteOf(const TextScreen& screen, int row, int column, int rows, int columns) {
  ConsoleWrite write{row - 1, column - 1, rows, columns, {}};
  write.Cells.reserve(static_cast<std::size_t>(rows * columns));
  for (int r = row; r < row + rows; ++r) {
    for (int c = column; c < column + columns; ++c) {
      write.Cells.push_back(ConsoleCellOf(screen.At(r, c)));
    }
  }
  return write;
}

}  // namespace

ConsoleCell ConsoleCellOf(const Cell& cell) {
  return {static_cast<char16_t>(GlyphCodePoint(cell.Code)), AttributeOf(cell.Fg, cell.Bg)};
}

ConsolePaint PaintChanges(const TextScreen& screen, ConsolePaintState& state, int visible_rows) {
  visible_rows = state.Begin(visible_rows);
  ConsolePaint paint;
  const Cells& cells = screen.AllCells();
  if (!state.Valid) {
    // The renderer's blanks: the console shows every code as its UTF-16 glyph.
    const int bg = MostBlankBackground(screen, visible_rows, Charset::Utf8);
    paint.BlankOutside = AttributeOf(BlankForeground, bg < 0 ? 0 : bg);
    if (visible_rows > 0) {
      paint.Writes.push_back(WriteOf(screen, 1, 1, visible_rows, ScreenColumns));
    }
  } else {
    for (int row = 1; row <= visible_rows; ++row) {
      for (int column = 1; column <= ScreenColumns;) {
        const int index = TextScreen::Index(row, column);
        if (state.Shown[index] == cells[index]) {
          ++column;
          continue;
        }
        int end = column;
        while (end < ScreenColumns &&
               !(state.Shown[index + end - column + 1] == cells[index + end - column + 1])) {
          ++end;
        }
        paint.Writes.push_back(WriteOf(screen, row, column, 1, end - column + 1));
        column = end + 1;
      }
    }
  }
  state.Shown = cells;
  state.Painted(visible_rows);

  // A cursor on a row the window does not have stays hidden rather than misplaced.
  const bool visible = screen.Cursor != CursorShape::Hidden && screen.Row() <= visible_rows;
  ConsoleCursorLooks looks{visible, HiddenSize};
  if (visible) looks.Size = screen.Cursor == CursorShape::Underline ? UnderlineSize : HalfBlockSize;
  if (!visible && state.Looks) looks.Size = state.Looks->Size;  // hiding changes only that
  if (state.Looks != looks) paint.Looks = state.Looks = looks;

  // The console's cursor follows the model's even while hidden, so that the program's end
  // leaves it where the model has it. A wrap-pending cursor stands on column 80.
  ConsoleCursorPlace place{std::clamp(screen.Row(), 1, std::max(visible_rows, 1)) - 1,
                           screen.Column() - 1};
  if (state.Place != place) paint.Place = state.Place = place;

  const std::uint16_t attribute = AttributeOf(screen.Foreground(), screen.Background());
  if (state.TextAttribute != attribute) paint.TextAttribute = state.TextAttribute = attribute;
  return paint;
}

ConsolePaint PaintNotice(const std::vector<std::string>& lines, int rows, int columns,
                         ConsolePaintState& state) {
  state = ConsolePaintState{};
  ConsolePaint paint;
  paint.Looks = ConsoleCursorLooks{false, HiddenSize};
  if (rows <= 0 || columns <= 0) return paint;
  ConsoleWrite write{0, 0, rows, columns, {}};
  write.Cells.assign(static_cast<std::size_t>(rows * columns), ConsoleCell{});
  // Keep a row below the lines for the cursor, as a terminal's last line feed would.
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(std::max(rows - 1, 1)));
  const std::size_t first = lines.size() - shown;
  for (std::size_t row = 0; row < shown; ++row) {
    const std::string& line = lines[first + row];
    for (std::size_t i = 0; i < line.size() && i < static_cast<std::size_t>(columns); ++i) {
      write.Cells[row * static_cast<std::size_t>(columns) + i].Glyph =
          static_cast<char16_t>(GlyphCodePoint(static_cast<std::uint8_t>(line[i])));
    }
  }
  paint.Writes.push_back(std::move(write));
  paint.Place = ConsoleCursorPlace{std::min(static_cast<int>(shown), rows - 1), 0};
  return paint;
}

}  // namespace zelkora
