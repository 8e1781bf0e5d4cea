// The few fixed rules that every typed answer goes through before it is stored: upper-casing,
// the tidy end of a directory, and the refusal of answers that would not read back from
// VELTRANE.INI as the same value (a comma, a line end, a Ctrl-Z, or a directory that reads as
// quoted).
#ifndef ZELKORA_SETTINGS_ANSWER_RULES_H_
#define ZELKORA_SETTINGS_ANSWER_RULES_H_

#include <string>
#include <string_view>

namespace zelkora {

// The answer that abandons the run at the settings prompts and on the door screen.
constexpr std::string_view AbortAnswer = "@";

// The letters a to z become A to Z; every other byte stays.
std::string UpperCase(std::string_view text);
// The text with a backslash appended unless it ends in one.
std::string WithBackslash(std::string_view directory);
// Trailing blanks (32 only) removed, then WithBackslash.
std::string DirectoryText(std::string_view answer);

// True when the answer holds a comma, a CR or LF (typed as the glyphs of codes 13 and 10) or
// a Ctrl-Z (26): the reader would split it or stop.
bool BreaksValue(std::string_view answer);
// As BreaksValue, and also when the first byte after the leading blanks is a double quote:
// the reader skips those blanks and would read the rest as a quoted value.
bool BreaksDirectory(std::string_view answer);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_ANSWER_RULES_H_
