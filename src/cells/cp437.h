// Code page 437: the glyph of every code as a Unicode code point and as UTF-8, and the
// way back from a code point to its code. Every code has exactly one glyph; the way back
// never yields code 0 (its glyph is a blank, and U+0020 always reads back as 32).
#ifndef ZELKORA_CELLS_CP437_H_
#define ZELKORA_CELLS_CP437_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelkora {

// The glyph of a code: 0 is U+0020, 1 to 31 and 127 are the PC's graphic symbols (never
// control characters), 255 is U+00A0.
char32_t GlyphCodePoint(std::uint8_t code);
// The same glyph encoded as UTF-8 (1 to 3 bytes, never a C0 control or DEL).
std::string_view GlyphUtf8(std::uint8_t code);
// The code whose glyph is cp; nothing when code page 437 has no such glyph.
std::optional<std::uint8_t> CodeForCodePoint(char32_t cp);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_CP437_H_
