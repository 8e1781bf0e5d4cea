// Text given as bytes, outside the keyboard (a command line's words), read by the rule the
// typed keys follow, and code page 437 texts shown by the same charset: so that what one
// shows, the other reads back.
#ifndef ZELKORA_CELLS_TYPED_TEXT_H_
#define ZELKORA_CELLS_TYPED_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "cells/charset.h"

namespace zelkora {

// Codes, or why the bytes have none.
struct TypedText {
  std::optional<std::string> Codes;
  std::string Problem;  // e.g. "the character U+20AC has no code page 437 form"
};

// Utf8: UTF-8, each character its code page 437 code (bytes 0 to 127 as themselves); bytes
// that are not UTF-8, or a character code page 437 lacks, have no codes. Cp437: every byte
// is its code. Ascii: Latin-1, a character code page 437 lacks has no code.
TypedText CodesOfTyped(std::string_view bytes, Charset charset);

// The codes as that charset's text: Utf8 each glyph's UTF-8 (code 1 as U+263A), Cp437 the
// codes themselves, Ascii the ASCII stand-ins (for reading only: they do not read back).
std::string ShownText(std::string_view codes, Charset charset);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_TYPED_TEXT_H_
