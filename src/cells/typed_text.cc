/*
 * Converts between a terminal charset's bytes and code page 437 codes, in both directions.
 * CodesOfTyped picks a decoder by charset; UTF-8 and Latin-1 input goes through code points, and
 * the first byte or character without a code ends the conversion with a problem text instead of
 * partial codes. ShownText goes the other way, one code at a time, and cannot fail.
 */
#include "cells/typed_text.h"

#include <cstdint>
#include <cstdio>

#include "cells/cp437.h"
#include "cells/glyph_bytes.h"
#include "cells/utf8.h"

namespace zelkora {
namespace {

// The format must take exactly one unsigned value; snprintf cuts a result longer than 15
// characters.
std::string Hex(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string NoForm(char32_t cp) {
  return "the character " + Hex("U+%04X", static_cast<unsigned>(cp)) + " has no code page 437 form";
}

TypedText FromUtf8(std::string_view bytes) {
  std::string codes;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      codes += static_cast<char>(byte);
      ++i;
      continue;
    }
    const std::optional<Utf8Lead> lead = Utf8LeadOf(byte);
    const std::string not_utf8 = "the byte " + Hex("0x%02X", byte) + " is not UTF-8";
    // The last continuation byte's index must lie inside the text, so C3 as the final byte fails
    // here and the loop below can index freely.
    if (!lead || i + static_cast<std::size_t>(lead->Continuations) >= bytes.size()) {
      return {std::nullopt, not_utf8};
    }
    char32_t cp = lead->Bits;
    for (int k = 1; k <= lead->Continuations; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      // Only the first continuation byte has a narrowed range: after E0 it starts at A0, which
      // refuses the overlong E0 80 80.
      const std::uint8_t lowest = k == 1 ? lead->LowestNext : 0x80;
      const std::uint8_t highest = k == 1 ? lead->HighestNext : 0xBF;
      if (next < lowest || next > highest) return {std::nullopt, not_utf8};
      // C3 A9 gives (3 << 6) | 0x29 = U+00E9.
      cp = (cp << 6) | (next & 0x3F);
    }
    const std::optional<std::uint8_t> code = CodeForCodePoint(cp);
    if (!code) return {std::nullopt, NoForm(cp)};
    codes += static_cast<char>(*code);
    i += 1 + static_cast<std::size_t>(lead->Continuations);
  }
  return {codes, {}};
}

TypedText FromLatin1(std::string_view bytes) {
  std::string codes;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      codes += c;
      continue;
    }
    // A Latin-1 byte's value is its code point, so no decoding is needed.
    const std::optional<std::uint8_t> code = CodeForCodePoint(byte);
    if (!code) return {std::nullopt, NoForm(byte)};
    codes += static_cast<char>(*code);
  }
  return {codes, {}};
}

}  // namespace

TypedText CodesOfTyped(std::string_view bytes, Charset charset) {
  switch (charset) {
    case Charset::Cp437:
      return {std::string(bytes), {}};
    case Charset::Ascii:
      return FromLatin1(bytes);
    case Charset::Utf8:
      break;
  }
  return FromUtf8(bytes);
}

std::string ShownText(std::string_view codes, Charset charset) {
  if (charset == Charset::Cp437) return std::string(codes);
  std::string text;
  text.reserve(codes.size());
  for (const char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    // ASCII stays itself in every charset (the glyph of code 0 would be a blank).
    if (code >= 0x20 && code < 0x7F) {
      text += c;
    } else {
      // Control codes and 0x7F come here too, and go out as glyphs rather than as themselves.
      text += charset == Charset::Utf8 ? GlyphUtf8(code) : GlyphBytes(code, charset);
    }
  }
  return text;
}

}  // namespace zelkora
