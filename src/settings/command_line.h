// What the command line's words ask for: a run, or one of the options. Options are read
// from the words as the system split them, never from the joined tail, so that a hub
// directory is never taken for an option and an option never for a hub directory.
#ifndef ZELKORA_SETTINGS_COMMAND_LINE_H_
#define ZELKORA_SETTINGS_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace zelkora {

enum class CommandAction {
  Run,      // the words are the command tail
  Help,     // -h, -?, --help, /? (and on Windows /h, /help)
  Version,  // --version (and on Windows /version)
  Refused,  // a usage error
};

// Which words start options: '-' on POSIX, where a '/' starts a path; '-' and '/' on
// Windows, where '/' is the usual option prefix and no path of a hub starts with it.
enum class OptionPrefixes { Dash, DashAndSlash };
#ifdef _WIN32
constexpr OptionPrefixes NativeOptionPrefixes = OptionPrefixes::DashAndSlash;
#else
constexpr OptionPrefixes NativeOptionPrefixes = OptionPrefixes::Dash;
#endif

struct CommandRequest {
  CommandAction Action = CommandAction::Run;
  std::string Error;  // Refused: what was wrong, for the first line before the usage
};

// A command line whose first word, blanks around it aside, starts with one of the prefixes
// or is /? is options, matched exactly (case kept); any other, and none, is a run. Words of
// blanks only are passed over.
CommandRequest ReadOptions(const std::vector<std::string>& words,
                           OptionPrefixes prefixes = NativeOptionPrefixes);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_COMMAND_LINE_H_
