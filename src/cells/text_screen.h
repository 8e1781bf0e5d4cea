// The 80 x 25 text screen as a cell model: cells, colours in force, cursor with its
// wrap-pending state, the function-key line. The model is the truth; nothing here writes
// to the terminal (the renderer sends the terminal what changed). Rows and columns are
// 1-based. An argument out of range ends the run with error 5 ("Illegal function call").
#ifndef ZELKORA_CELLS_TEXT_SCREEN_H_
#define ZELKORA_CELLS_TEXT_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cells/colours.h"

namespace zelkora {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;
constexpr int ScrollRows = 24;  // rows 1 to 24 scroll; row 25 stays

struct Cell {
  std::uint8_t Code = ' ';      // code page 437
  std::uint8_t Fg = LightGrey;  // 0 to 31
  std::uint8_t Bg = Black;      // 0 to 15
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Cells = std::array<Cell, ScreenRows * ScreenColumns>;

// How the cursor is shown while an answer is read.
enum class CursorShape { Hidden, Underline, HalfBlock };

class TextScreen {
 public:
  // Rows 1 to 24 blank in the colours in force; row 25 blank or the function-key line;
  // cursor to row 1, column 1.
  void ClearScreen();
  // Foreground 0 to 31, background 0 to 15.
  void SetColours(int foreground, int background);
  // Row 1 to 25 (25 only while the key line is off), column 1 to 80.
  void MoveCursor(int row, int column);
  // Writes the text at the cursor; control codes act as on the PC console.
  void Print(std::string_view text);
  void PrintLine(std::string_view text);
  // Row 1 to 24, text of at most 80 characters, at column 41 - (length + 1) / 2.
  void CentredPrint(int row, std::string_view text);
  // Counts one bell; the console sounds it at the next flush.
  void Beep();
  void ToggleKeyLine();

  // Column 1 of the next row, scrolling rows 1 to 24 from row 24 or 25.
  void LineEnd();
  // Writes one code as its glyph (no control action) in the colours in force, with the
  // wrap-pending rule of a printed character. Line input echoes through this.
  void PutGlyph(std::uint8_t code);
  // As PutGlyph, but keeps the cell's colours: plain console text (error reports).
  void PutPlain(std::uint8_t code);

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  const Cells& AllCells() const { return cells_; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  bool WrapPending() const { return wrap_pending_; }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  bool KeyLineOn() const { return key_line_; }
  // True once a ClearScreen (or a form feed) has cleared it.
  bool WasCleared() const { return was_cleared_; }
  // Bells counted since the last call.
  int TakeBells();

  CursorShape Cursor = CursorShape::Hidden;

  static int Index(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

 private:
  void WriteCell(std::uint8_t code, bool keep_colours);
  void ScrollUp();
  void DrawKeyLine();

  Cells cells_{};
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  int fg_ = LightGrey;
  int bg_ = Black;
  bool key_line_ = false;
  bool was_cleared_ = false;
  int bells_ = 0;
};

// A text of count blanks; a negative count ends the run with error 5.
std::string Blanks(int count);
// What the screens blank to wipe a row: columns 1 to 79, its last column left as it is.
constexpr int WipedColumns = ScreenColumns - 1;

}  // namespace zelkora

#endif  // ZELKORA_CELLS_TEXT_SCREEN_H_
