// Readable views of the cell model and of a terminal's output, for the tests' assertions.
#ifndef ZELKORA_SUPPORT_SCREEN_TEXT_H_
#define ZELKORA_SUPPORT_SCREEN_TEXT_H_

#include <string>
#include <string_view>

#include "cells/text_screen.h"

namespace zelkora {

// The 80 codes of a row, as they are; `count` codes from a column.
std::string RowText(const TextScreen& screen, int row);
std::string TextAt(const TextScreen& screen, int row, int column, int count);
// A row for reading: trailing blanks dropped, codes outside 32 to 126 as {0xNN}.
std::string ReadableRow(const TextScreen& screen, int row);
// "A 11/0", "{0xFB} 14/0": a cell's code and colours.
std::string CellText(const TextScreen& screen, int row, int column);
// The bells in bytes sent to a terminal.
int Bells(std::string_view output);

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_SCREEN_TEXT_H_
