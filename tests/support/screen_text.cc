/*
 * Turns screen cells and terminal output into plain strings that a test can compare or print. The
 * raw views copy each code as one byte, while the readable ones send it through a helper that
 * spells out what is not printable ASCII.
 */
#include "support/screen_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zelkora {
namespace {

std::string CodeText(std::uint8_t code) {
  if (code >= 32 && code <= 126) return std::string(1, static_cast<char>(code));
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "{0x%02X}", code);
  return buffer;
}

}  // namespace

std::string RowText(const TextScreen& screen, int row) {
  return TextAt(screen, row, 1, ScreenColumns);
}

std::string TextAt(const TextScreen& screen, int row, int column, int count) {
  std::string text;
  // Stops at the right edge, so 5 codes asked for from column 78 come back as 3.
  for (int i = 0; i < count && column + i <= ScreenColumns; ++i) {
    text += static_cast<char>(screen.At(row, column + i).Code);
  }
  return text;
}

std::string ReadableRow(const TextScreen& screen, int row) {
  // A row of blanks brings this down to 0 and gives an empty string.
  int last = ScreenColumns;
  while (last > 0 && screen.At(row, last).Code == ' ') --last;
  std::string text;
  for (int column = 1; column <= last; ++column) text += CodeText(screen.At(row, column).Code);
  return text;
}

std::string CellText(const TextScreen& screen, int row, int column) {
  const Cell& cell = screen.At(row, column);
  return CodeText(cell.Code) + " " + std::to_string(cell.Fg) + "/" + std::to_string(cell.Bg);
}

int Bells(std::string_view output) {
  return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

}  // namespace zelkora
