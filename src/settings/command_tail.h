// The command tail and what it decides: hub mode, and the hub directory's settings line.
// The tail is read once at start and never changed; nothing about it is validated beyond
// its characters having code page 437 codes.
#ifndef ZELKORA_SETTINGS_COMMAND_TAIL_H_
#define ZELKORA_SETTINGS_COMMAND_TAIL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/charset.h"

namespace zelkora {

// What a hub run stores as its network ID, and the role of each kind of run.
constexpr std::string_view HubNetworkId = "VELTRANE.ALL";
constexpr std::string_view HubRole = "HUB";
constexpr std::string_view NodeRole = "NODE";

// argv's words after the program's name, as the bytes they are: the POSIX words (the
// backends' CommandLineWords).
std::vector<std::string> ArgvWords(int argc, char** argv);

// Text of the command line read as characters the way typed bytes are (UTF-8; code page
// 437 bytes as they are; Latin-1 in ASCII mode) and turned into code page 437 codes.
// Controls keep their codes. Otherwise the first byte that is not UTF-8, or the first
// character without a code.
struct CommandLineCodes {
  std::string Codes;
  std::optional<std::uint8_t> NotUtf8;
  std::optional<char32_t> NoCode;
};
CommandLineCodes CodesOfCommandLine(std::string_view text, Charset charset);

// The words joined by single blanks, as CodesOfCommandLine reads them. Error, one line for
// standard error, names the first character without a code or the first byte that is not
// UTF-8.
struct TailText {
  std::string Codes;
  std::optional<std::string> Error;
};
TailText TailTextOf(const std::vector<std::string>& words, Charset charset);

// Leading blanks (32 only) skipped, cut at the first CR or NUL, a to z upper-cased,
// trailing blanks kept. Code page 437 codes in, so the length counts characters.
std::string MakeCommandTail(std::string_view command_line);
// A tail longer than 3 characters makes the run a hub run: the one home of that rule, which
// --set and --check also judge a hub directory by.
bool HubModeFor(std::string_view command_tail);
// The hub directory's line: in hub mode the tail with a backslash appended unless it ends
// in one (trailing blanks stay in front of it); in node mode the empty text.
std::string HubDirectory(std::string_view command_tail, bool hub_mode);
// The role's line for a run of that mode.
constexpr std::string_view RoleFor(bool hub_mode) {
  return hub_mode ? HubRole : NodeRole;
}

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_COMMAND_TAIL_H_
