// What the POSIX terminal makes of its environment: the charset from ZELKORA_CHARSET or
// the locale, the Esc wait from ESCDELAY, and whether TERM allows a run at all. Pure
// functions of the variables' values (nullptr when unset), so tests need no environment;
// only the POSIX terminal reads the variables.
#ifndef ZELKORA_PLATFORM_TERMINAL_ENVIRONMENT_H_
#define ZELKORA_PLATFORM_TERMINAL_ENVIRONMENT_H_

#include <optional>
#include <string_view>

#include "cells/charset.h"
#include "console/byte_stream.h"
#include "console/terminal.h"

namespace zelkora {

// ZELKORA_CHARSET: utf8, utf-8, cp437, 437 or ascii, in any case; nothing for any other.
std::optional<Charset> CharsetNamed(std::string_view name);
// The first non-empty of LC_ALL, LC_CTYPE and LANG: UTF-8 when it says UTF-8 or UTF8 in
// any case (installed or not), otherwise ASCII stand-ins. No locale at all is ASCII too.
Charset CharsetOfLocale(const char* lc_all, const char* lc_ctype, const char* lang);
// ESCDELAY: decimal milliseconds, 0 to 10000; anything else is the default.
int EscapeWaitOf(const char* escdelay);

// What the variables decide before the run starts: the charset, or a refusal, and whether
// the terminal can show the screens at all. TERM counts only when standard output is a
// terminal: dumb, and an unset or empty TERM unless ZELKORA_CHARSET is set, get the plain
// lines instead. A bad ZELKORA_CHARSET is refused with status 2.
struct TerminalChoice {
  Charset Glyphs = Charset::Utf8;
  std::optional<TerminalRefusal> Refusal;
  bool Lines = false;
};
TerminalChoice ChooseTerminal(bool output_is_terminal, const char* term,
                              const char* zelkora_charset, const char* lc_all, const char* lc_ctype,
                              const char* lang);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_TERMINAL_ENVIRONMENT_H_
