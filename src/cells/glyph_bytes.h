// The bytes that show a code page 437 glyph on the terminal, for each Charset. Whatever
// the code, the bytes are never a C0 control, ESC or DEL, and in Ascii mode never a byte
// of 128 or above, so no cell's content can act on the terminal.
#ifndef ZELKORA_CELLS_GLYPH_BYTES_H_
#define ZELKORA_CELLS_GLYPH_BYTES_H_

#include <cstdint>
#include <string_view>

#include "cells/charset.h"

namespace zelkora {

// Utf8: the glyph's UTF-8 encoding. Cp437: the code itself, or a printable look-alike for
// the codes that a BBS terminal may take as controls. Ascii: printable ASCII as itself, √
// as '*', box-drawing lines as '-', '|' and '+', block glyphs as '#', everything else '?'.
std::string_view GlyphBytes(std::uint8_t code, Charset charset);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_GLYPH_BYTES_H_
