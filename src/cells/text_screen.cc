// The PC text screen in memory: printing, line ends, scrolling and the key line.
#include "cells/text_screen.h"

#include <algorithm>
#include <utility>

#include "cells/failure.h"

namespace zelkora {
namespace {

// Keeps the screen as an array of 80 x 25 cells plus a cursor. Printed characters, echoed glyphs
// and plain text all end in WriteCell, which stores one cell and moves the cursor on; Print acts
// on control codes first. Filling column 80 only sets wrap_pending_, and the line end happens when
// the next character is written. LineEnd scrolls rows 1 to 24 through ScrollUp, so row 25 keeps
// its contents. Blanks made by clearing or scrolling take the colours in force at that moment.
constexpr int KeyLineRow = 25;
constexpr int KeyFieldWidth = 8;

Cell MakeCell(std::uint8_t code, int fg, int bg) {
  return {code, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

}  // namespace

void TextScreen::ClearScreen() {
  std::fill(cells_.begin(), cells_.end(), MakeCell(' ', fg_, bg_));
  // The fill blanked row 25 too, so the key line is put back, now in the current colours.
  if (key_line_) DrawKeyLine();
  row_ = 1;
  column_ = 1;
  wrap_pending_ = false;
  was_cleared_ = true;
}

void TextScreen::SetColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    ErrorStop(IllegalFunctionCall);
  }
  fg_ = foreground;
  bg_ = background;
}

void TextScreen::MoveCursor(int row, int column) {
  const int last_row = key_line_ ? ScrollRows : ScreenRows;
  if (row < 1 || row > last_row || column < 1 || column > ScreenColumns) {
    ErrorStop(IllegalFunctionCall);
  }
  row_ = row;
  column_ = column;
  wrap_pending_ = false;
}

void TextScreen::Print(std::string_view text) {
  for (char byte : text) {
    const auto code = static_cast<std::uint8_t>(byte);
    switch (code) {
      case 7:
        Beep();
        break;
      case 9:
        // At least one blank, then on to the next stop (9, 17, ..., 73) or past column 80.
        do {
          // From column 10 this writes columns 10 to 16 and stops at 17. From column 78 it fills
          // 78 to 80 and stops on wrap_pending_; without that test it would wrap and go on filling
          // the next row.
          WriteCell(' ', false);
        } while (!wrap_pending_ && (column_ - 1) % 8 != 0);
        break;
      case 10:
      case 13:
        LineEnd();
        break;
      case 11:
        row_ = 1;
        column_ = 1;
        wrap_pending_ = false;
        break;
      case 12:
        ClearScreen();
        break;
      // The four cursor keys' codes: a move that happens ends the wrap-pending state, as a
      // MoveCursor would; one that cannot happen leaves the cursor as it was.
      case 28:
        if (column_ < ScreenColumns) {
          ++column_;
          wrap_pending_ = false;
        } else if (row_ <= 23) {
          ++row_;
          column_ = 1;
          wrap_pending_ = false;
        }
        break;
      case 29:
        if (column_ > 1) {
          --column_;
          wrap_pending_ = false;
        } else if (row_ >= 2 && row_ <= ScrollRows) {
          --row_;
          column_ = ScreenColumns;
          wrap_pending_ = false;
        }
        break;
      case 30:
        // From row 25, as from row 1, the cursor does not move.
        if (row_ >= 2 && row_ <= ScrollRows) {
          --row_;
          wrap_pending_ = false;
        }
        break;
      case 31:
        if (row_ <= 23) {
          ++row_;
          wrap_pending_ = false;
        }
        break;
      default:
        WriteCell(code, false);
        break;
    }
  }
}

void TextScreen::PrintLine(std::string_view text) {
  Print(text);
  LineEnd();
}

void TextScreen::CentredPrint(int row, std::string_view text) {
  if (row < 1 || row > ScrollRows || text.size() > static_cast<std::size_t>(ScreenColumns)) {
    ErrorStop(IllegalFunctionCall);
  }
  const int length = static_cast<int>(text.size());
  // Lengths 79 and 80 both start at column 1, length 1 at column 40.
  MoveCursor(row, 41 - (length + 1) / 2);
  Print(text);
}

void TextScreen::Beep() {
  ++bells_;
}

int TextScreen::TakeBells() {
  return std::exchange(bells_, 0);
}

void TextScreen::ToggleKeyLine() {
  key_line_ = !key_line_;
  if (key_line_) {
    DrawKeyLine();
  } else {
    for (int column = 1; column <= ScreenColumns; ++column) {
      cells_[Index(KeyLineRow, column)] = MakeCell(' ', fg_, bg_);
    }
  }
}

void TextScreen::LineEnd() {
  // Dropping the pending wrap makes a line end after a full row advance one row, not two.
  wrap_pending_ = false;
  column_ = 1;
  // Row 25 can hold the cursor while the key line is off; a line end there scrolls the rows above
  // and moves up to row 24.
  if (row_ >= ScrollRows) {
    ScrollUp();
    row_ = ScrollRows;
  } else {
    ++row_;
  }
}

void TextScreen::PutGlyph(std::uint8_t code) {
  WriteCell(code, false);
}

void TextScreen::PutPlain(std::uint8_t code) {
  WriteCell(code, true);
}

void TextScreen::WriteCell(std::uint8_t code, bool keep_colours) {
  // The wrap may scroll, and the new row is blanked in the colours in force even when keep_colours
  // is true.
  if (wrap_pending_) LineEnd();
  Cell& cell = cells_[Index(row_, column_)];
  cell.Code = code;
  if (!keep_colours) {
    cell.Fg = static_cast<std::uint8_t>(fg_);
    cell.Bg = static_cast<std::uint8_t>(bg_);
  }
  if (column_ < ScreenColumns) {
    ++column_;
  } else {
    wrap_pending_ = true;
  }
}

void TextScreen::ScrollUp() {
  auto first = cells_.begin();
  auto scroll_end = first + ScrollRows * ScreenColumns;
  // Source and target overlap, which a forward copy allows because the target starts first.
  std::copy(first + ScreenColumns, scroll_end, first);
  std::fill(scroll_end - ScreenColumns, scroll_end, MakeCell(' ', fg_, bg_));
}

void TextScreen::DrawKeyLine() {
  for (int field = 1; field <= 10; ++field) {
    std::string text = std::to_string(field);
    // Padding to eight also clears what the field held before; ten fields fill the 80 columns
    // exactly.
    text.resize(KeyFieldWidth, ' ');
    for (int offset = 0; offset < KeyFieldWidth; ++offset) {
      cells_[Index(KeyLineRow, (field - 1) * KeyFieldWidth + offset + 1)] =
          MakeCell(static_cast<std::uint8_t>(text[offset]), fg_, bg_);
    }
  }
}

std::string Blanks(int count) {
  // Checked before the cast, which would turn a negative count into a huge size.
  if (count < 0) ErrorStop(IllegalFunctionCall);
  return std::string(static_cast<std::size_t>(count), ' ');
}

}  // namespace zelkora
