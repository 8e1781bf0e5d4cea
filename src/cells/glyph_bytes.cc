#include "cells/glyph_bytes.h"

#include <array>

#include "cells/cp437.h"

namespace zelkora {
namespace {

// A code page 437 terminal takes bytes 32-126 and 128-255 as glyphs, but bytes 0-31 and
// 127 may act as controls (BEL, BS, TAB, LF, CR, ESC, DEL at least), and which of the
// others show a glyph depends on the client. So those codes go out as a printable
// look-alike, or '?' where there is none; the model keeps the real code.
char Cp437Byte(std::uint8_t code) {
  if (code >= 32 && code != 127) return static_cast<char>(code);
  switch (code) {
    case 0:
      return ' ';  // blank on the PC too
    case 7:
      return static_cast<char>(0xF9);  // bullet -> middle dot
    case 9:
      return 'o';  // white circle
    case 16:
    case 26:
      return '>';  // right-pointing triangle, right arrow
    case 17:
    case 27:
      return '<';  // left-pointing triangle, left arrow
    case 19:
      return '!';  // double exclamation mark
    case 22:
      return static_cast<char>(0xFE);  // black rectangle -> black square
    case 24:
    case 30:
      return '^';  // up arrow, up-pointing triangle
    case 25:
    case 31:
      return 'v';  // down arrow, down-pointing triangle
    default:
      return '?';
  }
}

// An 8-bit terminal in a Latin-1 or C locale would show UTF-8 as mojibake, and some of
// its bytes (0x9A in √) are C1 controls it answers: only printable ASCII goes out.
char AsciiStandIn(std::uint8_t code) {
  const char32_t cp = GlyphCodePoint(code);
  if (cp >= 0x20 && cp <= 0x7E) return static_cast<char>(cp);
  if (cp == 0x221A) return '*';  // √, the selection mark
  if (cp == 0x2500 || cp == 0x2550) return '-';
  if (cp == 0x2502 || cp == 0x2551) return '|';
  if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners, tees and crossings
  if (cp >= 0x2580 && cp <= 0x259F) return '#';  // block elements and shades
  return '?';
}

template <char (*Map)(std::uint8_t)>
std::array<char, 256> Table() {
  std::array<char, 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = Map(static_cast<std::uint8_t>(code));
  return table;
}

const std::array<char, 256> Cp437Bytes = Table<Cp437Byte>();
const std::array<char, 256> AsciiBytes = Table<AsciiStandIn>();

}  // namespace

std::string_view GlyphBytes(std::uint8_t code, Charset charset) {
  switch (charset) {
    case Charset::Cp437:
      return {&Cp437Bytes[code], 1};
    case Charset::Ascii:
      return {&AsciiBytes[code], 1};
    case Charset::Utf8:
      break;
  }
  return GlyphUtf8(code);
}

}  // namespace zelkora
