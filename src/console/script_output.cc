/*
 * Turns UTF-8 lines into code page 437 bytes, all or nothing: the first character without a code
 * ends the conversion, and its line goes back for the error message.
 */
#include "console/script_output.h"

#include <cstdint>
#include <cstdio>

#include "cells/cp437.h"
#include "cells/utf8.h"

namespace zelkora {

PagedLines Cp437Lines(std::string_view lines) {
  PagedLines paged;
  std::size_t line_start = 0;
  std::size_t index = 0;
  for (std::size_t i = 0; i < lines.size();) {
    if (lines[i] == '\n') {
      paged.Bytes += "\r\n";
      line_start = ++i;
      ++index;
      continue;
    }
    std::size_t length = 1;
    const std::optional<char32_t> cp = DecodeUtf8(lines, i, length);
    const std::optional<std::uint8_t> code = cp ? CodeForCodePoint(*cp) : std::nullopt;
    // U+0020 and the ASCII controls, whose glyphs are other code points, are their own codes.
    if (!code && !(cp && *cp < 0x80)) {
      const std::size_t end = lines.find('\n', i);
      // Bytes stays empty, dropping the lines already converted; input that does not decode is
      // reported as U+FFFD.
      return {{},
              UnwritableLine{std::string(lines.substr(line_start, end - line_start)), index,
                             cp.value_or(0xFFFD), 437}};
    }
    paged.Bytes += static_cast<char>(code ? *code : *cp);
    i += length;
  }
  return paged;
}

std::string UnwritableMessage(const UnwritableLine& line, std::string_view option,
                              std::string_view name) {
  // "NAME=value" gives NAME; without a '=' find returns npos and the whole line serves.
  if (name.empty()) name = std::string_view(line.Line).substr(0, line.Line.find('='));
  // Holds only the fixed wording and two numbers; the name, of any length, is joined outside it.
  char text[160];
  std::snprintf(text, sizeof text,
                "holds U+%04X, which the console's code page %u does not have; after chcp 437 "
                "every setting can be shown",
                static_cast<unsigned>(line.Character), line.CodePage);
  return "zelkora: " + std::string(option) + ": " + std::string(name) + " " + text;
}

}  // namespace zelkora
