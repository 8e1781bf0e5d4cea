#include "cells/utf16.h"

#include <cstdint>
#include <optional>

#include "cells/cp437.h"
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
  if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i])) {
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return Replacement;
  return unit;
}

// The code point starting at text[i] and its length; nothing for invalid UTF-8.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t i, std::size_t& length) {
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

std::string Cp437FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    if (cp < 0x20 || cp == 0x7F) {
      out += static_cast<char>(cp);  // as the byte would be: a CR still cuts the tail
      continue;
    }
    std::optional<std::uint8_t> code = CodeForCodePoint(cp);
    out += code ? static_cast<char>(*code) : '?';
  }
  return out;
}

}  // namespace zelkora
