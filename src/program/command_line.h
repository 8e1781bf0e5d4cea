// What the command line's words ask for: a run, or one of the options in OptionTable. Options
// are read from the words as the system split them, never from the joined tail, so that a
// hub directory is never taken for an option and an option never for a hub directory.
#ifndef ZELKORA_PROGRAM_COMMAND_LINE_H_
#define ZELKORA_PROGRAM_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkora {

enum class CommandAction {
  Run,      // the words are the command tail
  Help,     // print the usage
  Version,  // print the version
  Show,     // print the settings as NAME=VALUE lines
  Check,    // report where VELTRANE.INI differs from what a run writes
  Set,      // set settings as the screens would, and save
  Refused,  // a usage error
};

struct OptionSpec {
  std::string_view Name;   // as typed, case and all
  std::string_view Alias;  // another spelling listed beside it, or empty
  CommandAction Action;
  bool TakesAssignment;  // the next word is its NAME=VALUE, taken as it stands (blanks too)
  bool Repeatable;       // may be given again, with the others that may
  bool Alone;            // no other word goes with it
  // Works on VELTRANE.INI without the screens, for scripts: named in any word, it makes all
  // the words options, so that a script's words never become a hub directory.
  bool ForScripts;
  std::string_view Does;  // what the usage says it does; empty: not listed
};

// clang-format off
inline constexpr OptionSpec OptionTable[] = {
    {"--show",    "",   CommandAction::Show,    false, false, true,  true,
     "print the 33 settings as NAME=VALUE lines"},
    {"--check",   "",   CommandAction::Check,   false, false, true,  true,
     "report where the file differs from what a run writes"},
    {"--set",     "",   CommandAction::Set,     true,  true,  false, true,
     "set a setting as the screens would, and save (no screens)"},
    {"--help",    "-h", CommandAction::Help,    false, false, true,  false, "show this text"},
    {"/?",        "",   CommandAction::Help,    false, false, true,  false, ""},  // as Windows has it
    {"--version", "",   CommandAction::Version, false, false, true,  false, "show the version"},
};
// clang-format on

struct CommandRequest {
  CommandAction Action = CommandAction::Run;
  std::vector<std::string> Assignments;  // Set: each NAME=VALUE, in order
  std::string Error;                     // Refused: what was wrong, for the line before the usage
};

// The one rule for every option: a word is an option when it is one with the blanks around
// it skipped (as a quoted word may have them), and words of blanks alone are passed over.
// Any word that names an option for scripts makes the words options (a usage error unless
// they are a valid use). Otherwise a first word that starts with '-' or is /? is an option;
// any other first word, and none, is a run.
CommandRequest ReadCommandLine(std::span<const std::string> words);
// True when a word names an option for scripts.
bool NamesSettingsOption(std::span<const std::string> words);

// The usage text, ended by a LF, built from OptionTable.
std::string UsageText();

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_COMMAND_LINE_H_
