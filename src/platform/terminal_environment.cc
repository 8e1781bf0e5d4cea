/*
 * Turns environment variable values into a charset, an Esc wait and the choice between screens and
 * plain lines. ChooseTerminal settles the charset first, from the explicit name or else the
 * locale, and then looks at TERM, because a bad name ends the choice early and a good one changes
 * what an empty TERM means. Null and empty values both count as unset.
 */
#include "platform/terminal_environment.h"

#include <cctype>
#include <string>

#include "console/exit_status.h"

namespace zelkora {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool Empty(const char* value) {
  return value == nullptr || *value == '\0';
}

}  // namespace

std::optional<Charset> CharsetNamed(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "utf8" || lower == "utf-8") return Charset::Utf8;
  if (lower == "cp437" || lower == "437") return Charset::Cp437;
  if (lower == "ascii") return Charset::Ascii;
  return std::nullopt;
}

Charset CharsetOfLocale(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* locale : {lc_all, lc_ctype, lang}) {
    if (Empty(locale)) continue;
    const std::string lower = Lower(locale);
    const bool utf8 =
        lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    // The first non-empty value decides alone: LC_ALL=C gives ASCII even when LANG is en_US.UTF-8.
    return utf8 ? Charset::Utf8 : Charset::Ascii;
  }
  return Charset::Ascii;  // the C locale
}

int EscapeWaitOf(const char* escdelay) {
  if (Empty(escdelay)) return DefaultEscapeWaitMs;
  int value = 0;
  for (const char* c = escdelay; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return DefaultEscapeWaitMs;
    value = value * 10 + (*c - '0');
    // Checked after each digit, so value never passes 100009 and a long string cannot overflow it;
    // 10001 gets the default, 0050 gives 50.
    if (value > 10000) return DefaultEscapeWaitMs;
  }
  return value;
}

TerminalChoice ChooseTerminal(bool output_is_terminal, const char* term,
                              const char* zelkora_charset, const char* lc_all, const char* lc_ctype,
                              const char* lang) {
  TerminalChoice choice;
  // An empty ZELKORA_CHARSET counts as unset, as an empty TERM does.
  const bool charset_set = !Empty(zelkora_charset);
  if (charset_set) {
    std::optional<Charset> named = CharsetNamed(zelkora_charset);
    if (!named) {
      choice.Refusal =
          TerminalRefusal{ExitUsage, "zelkora: ZELKORA_CHARSET must be utf8, cp437 or ascii"};
      return choice;
    }
    choice.Glyphs = *named;
  } else {
    choice.Glyphs = CharsetOfLocale(lc_all, lc_ctype, lang);
  }
  if (!output_is_terminal) return choice;
  // A BBS that starts the program with a bare environment sets ZELKORA_CHARSET.
  choice.Lines = Empty(term) ? !charset_set : std::string_view(term) == "dumb";
  return choice;
}

}  // namespace zelkora
