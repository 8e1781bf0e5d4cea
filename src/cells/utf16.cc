/*
 * Converts whole strings between UTF-8 and UTF-16 through single code points, putting U+FFFD where
 * the input is malformed, so neither direction fails.
 */
#include "cells/utf16.h"

#include <cstdint>
#include <optional>

#include "cells/utf8.h"

namespace zelkora {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point starting at text[i], and moves i past it; a lone surrogate is U+FFFD.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char16_t unit = text[i++];
  // A unit that does not complete the pair is left for the next call.
  if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i])) {
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return Replacement;
  return unit;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    std::optional<char32_t> cp = DecodeUtf8(text, i, length);
    AppendUtf16(out, cp ? *cp : Replacement);
    // After a failure length may already hold the lead byte's full count, so the step is one byte:
    // E2 82 41 becomes two U+FFFD and then "A".
    i += cp ? length : 1;
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
  return out;
}

}  // namespace zelkora
