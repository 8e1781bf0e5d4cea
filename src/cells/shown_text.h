// Code page 437 texts shown outside the screen (a script's output) in the terminal's
// charset, so that what is shown reads back as typed text reads (settings/command_tail.h).
#ifndef ZELKORA_CELLS_SHOWN_TEXT_H_
#define ZELKORA_CELLS_SHOWN_TEXT_H_

#include <string>
#include <string_view>

#include "cells/charset.h"

namespace zelkora {

// The codes as that charset's text: Utf8 each glyph's UTF-8 (code 1 as U+263A), Cp437 the
// codes themselves, Ascii the ASCII stand-ins (for reading only: they do not read back).
std::string ShownText(std::string_view codes, Charset charset);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_SHOWN_TEXT_H_
