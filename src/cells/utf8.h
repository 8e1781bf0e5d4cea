// UTF-8 at the two edges that meet it: the terminal's input bytes and the strings of a
// system whose calls take UTF-16. One table of lead bytes serves the byte-at-a-time key
// decoder and the whole-string conversion alike.
#ifndef ZELKORA_CELLS_UTF8_H_
#define ZELKORA_CELLS_UTF8_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The code point starting at text[i] and its length; nothing for invalid UTF-8.
inline std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t i,
                                          std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  const std::optional<Utf8Lead> lead_of = Utf8LeadOf(lead);
  if (!lead_of) return std::nullopt;
  length = static_cast<std::size_t>(lead_of->Continuations) + 1;
  char32_t cp = lead_of->Bits;
  std::uint8_t lowest = lead_of->LowestNext;
  std::uint8_t highest = lead_of->HighestNext;
  if (i + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t next = byte(i + k);
    if (next < lowest || next > highest) return std::nullopt;
    lowest = 0x80;
    highest = 0xBF;
    cp = (cp << 6) | (next & 0x3F);
  }
  return cp;
}

// One code point (below U+110000, not a surrogate) as UTF-8: up to four bytes. constexpr,
// so that code page 437's glyphs can be a table built at compile time.
struct Utf8Bytes {
  std::array<char, 4> Bytes{};
  std::uint8_t Size = 0;
};

constexpr Utf8Bytes EncodeUtf8(char32_t cp) {
  Utf8Bytes utf8;
  if (cp < 0x80) {
    utf8.Bytes = {static_cast<char>(cp)};
    utf8.Size = 1;
  } else if (cp < 0x800) {
    utf8.Bytes = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    utf8.Size = 2;
  } else if (cp < 0x10000) {
    utf8.Bytes = {static_cast<char>(0xE0 | (cp >> 12)),
                  static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F))};
    utf8.Size = 3;
  } else {
    utf8.Bytes = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    utf8.Size = 4;
  }
  return utf8;
}

// Appends one code point (below U+110000, not a surrogate) as UTF-8.
inline void AppendUtf8(std::string& out, char32_t cp) {
  const Utf8Bytes utf8 = EncodeUtf8(cp);
  out.append(utf8.Bytes.data(), utf8.Size);
}

}  // namespace zelkora

#endif  // ZELKORA_CELLS_UTF8_H_
