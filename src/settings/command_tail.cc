/*
 * Turns the program's words into code page 437 codes, and those into the upper-cased tail that
 * selects hub mode and gives the hub directory. TailTextOf joins the words and has
 * CodesOfCommandLine convert them, making an error line from the first failure. The later steps
 * count and compare single bytes as characters, so conversion has to come first.
 */
#include "settings/command_tail.h"

#include <cstdint>
#include <cstdio>

#include "cells/cp437.h"
#include "cells/utf8.h"
#include "settings/answer_rules.h"

namespace zelkora {
namespace {

std::string ByteError(std::uint8_t byte) {
  char text[80];
  std::snprintf(text, sizeof text, "zelkora: the command line is not UTF-8 text (byte 0x%02X)",
                static_cast<unsigned>(byte));
  return text;
}

std::string CharacterError(char32_t cp) {
  char text[80];
  std::snprintf(text, sizeof text,
                "zelkora: the command line holds U+%04X, which code page 437 does not have",
                static_cast<unsigned>(cp));
  return text;
}

}  // namespace

std::vector<std::string> ArgvWords(int argc, char** argv) {
  // argc can be 0; starting at argv + 1 would then put the start of the range past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

CommandLineCodes CodesOfCommandLine(std::string_view text, Charset charset) {
  if (charset == Charset::Cp437) return {std::string(text), {}, {}};  // already its codes
  CommandLineCodes codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 1;
    std::optional<char32_t> cp = byte;  // Latin-1: the byte is the code point
    if (charset == Charset::Utf8) {
      cp = DecodeUtf8(text, i, length);
      if (!cp) return {{}, byte, {}};
    }
    i += length;
    if (*cp < 0x80) {
      codes.Codes += static_cast<char>(*cp);  // controls too: a CR still cuts the tail
      continue;
    }
    const std::optional<std::uint8_t> code = CodeForCodePoint(*cp);
    if (!code) return {{}, {}, *cp};
    codes.Codes += static_cast<char>(*code);
  }
  return codes;
}

TailText TailTextOf(const std::vector<std::string>& words, Charset charset) {
  std::string joined;
  for (const std::string& word : words) {
    // The first word is known by its address, not its text, so the words A and A still give "A A".
    if (&word != &words.front()) joined += ' ';
    joined += word;
  }
  CommandLineCodes codes = CodesOfCommandLine(joined, charset);
  if (codes.NotUtf8) return {{}, ByteError(*codes.NotUtf8)};
  if (codes.NoCode) return {{}, CharacterError(*codes.NoCode)};
  return {std::move(codes.Codes), std::nullopt};
}

std::string MakeCommandTail(std::string_view command_line) {
  const std::size_t start = command_line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view tail = command_line.substr(start);
  // The explicit length 2 keeps the NUL in the search set; with no match, npos leaves the tail
  // whole.
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  return UpperCase(tail);
}

bool HubModeFor(std::string_view command_tail) {
  return command_tail.size() > 3;
}

std::string HubDirectory(std::string_view command_tail, bool hub_mode) {
  return hub_mode ? WithBackslash(command_tail) : std::string();
}

}  // namespace zelkora
