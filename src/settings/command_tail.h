// The command tail and what it decides: hub mode, and the hub directory on settings line 6.
// The tail is read once at start and never changed; nothing about it is validated.
#ifndef ZELKORA_SETTINGS_COMMAND_TAIL_H_
#define ZELKORA_SETTINGS_COMMAND_TAIL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/charset.h"

namespace zelkora {

// What a hub run stores on line 1, and the role on line 2 of each kind of run.
constexpr std::string_view HubNetworkId = "VELTRANE.ALL";
constexpr std::string_view HubRole = "HUB";
constexpr std::string_view NodeRole = "NODE";

// The command line's words after the program's name, joined by single blanks: argv as it
// is on POSIX; on Windows the UTF-16 command line split by its quoting rules and turned into
// code page 437 ('?' where a character has no code). From the backend chosen at build time.
std::string CommandLineWords(int argc, char** argv);
// The command line's words after the program's name, one text each: argv's bytes as they
// are on POSIX; on Windows the UTF-16 command line split by its quoting rules, each word as
// UTF-8. From the backend chosen at build time.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// The charset those words are in, which the typed keys follow too: on POSIX
// ZELKORA_CHARSET, else the locale (see terminal_environment.h); on Windows UTF-8. No
// charset, and the refusal's line, when ZELKORA_CHARSET names none.
struct WordCharset {
  std::optional<Charset> Glyphs;
  std::string Refusal;
};
WordCharset CommandLineCharset();

// Leading blanks (32 only) skipped, cut at the first CR or NUL, a to z upper-cased,
// trailing blanks kept.
std::string MakeCommandTail(std::string_view command_line);
// A tail longer than 3 characters makes the run a hub run.
bool HubModeFor(std::string_view command_tail);
// Line 6: in hub mode the tail with a backslash appended unless it ends in one (trailing
// blanks stay in front of it); in node mode the empty text.
std::string HubDirectory(std::string_view command_tail, bool hub_mode);
// Line 2 for a run of that mode.
constexpr std::string_view RoleFor(bool hub_mode) {
  return hub_mode ? HubRole : NodeRole;
}

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_COMMAND_TAIL_H_
