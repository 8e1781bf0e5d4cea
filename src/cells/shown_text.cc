#include "cells/shown_text.h"

#include <cstdint>

#include "cells/cp437.h"
#include "cells/glyph_bytes.h"

namespace zelkora {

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
      text += charset == Charset::Utf8 ? GlyphUtf8(code) : GlyphBytes(code, charset);
    }
  }
  return text;
}

}  // namespace zelkora
