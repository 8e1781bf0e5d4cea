// UTF-8 at the two edges that meet it: the terminal's input bytes and the strings of a
// system whose calls take UTF-16. One table of lead bytes serves the byte-at-a-time key
// decoder and the whole-string conversion alike.
#ifndef ZELKORA_CELLS_UTF8_H_
#define ZELKORA_CELLS_UTF8_H_

#include <cstdint>
#include <optional>
#include <string>

namespace zelkora {

// What a lead byte of a multi-byte character says: how many continuation bytes follow,
// the code point bits it carries, and the range of the first continuation byte, which
// rules out overlong forms, surrogates and code points past U+10FFFF (every later one is
// 0x80 to 0xBF).
struct Utf8Lead {
  int Continuations = 0;
  char32_t Bits = 0;
  std::uint8_t LowestNext = 0x80;
  std::uint8_t HighestNext = 0xBF;
};

// Nothing for a byte that starts no multi-byte character: ASCII, a continuation byte, C0,
// C1, F5 to FF.
constexpr std::optional<Utf8Lead> Utf8LeadOf(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return Utf8Lead{1, byte & 0x1Fu};
  if (byte >= 0xE0 && byte <= 0xEF) {
    return Utf8Lead{2, byte & 0x0Fu, std::uint8_t(byte == 0xE0 ? 0xA0 : 0x80),
                    std::uint8_t(byte == 0xED ? 0x9F : 0xBF)};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return Utf8Lead{3, byte & 0x07u, std::uint8_t(byte == 0xF0 ? 0x90 : 0x80),
                    std::uint8_t(byte == 0xF4 ? 0x8F : 0xBF)};
  }
  return std::nullopt;
}

// Appends one code point (below U+110000, not a surrogate) as UTF-8.
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace zelkora

#endif  // ZELKORA_CELLS_UTF8_H_
