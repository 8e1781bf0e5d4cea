// What the command line's words ask for: a run, or one of the options in OptionTable. Options
// are read from the words as the system split them, never from the joined tail, so that a
// hub directory is never taken for an option and an option never for a hub directory.
#ifndef ZELKORA_PROGRAM_COMMAND_LINE_H_
#define ZELKORA_PROGRAM_COMMAND_LINE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkora {

enum class CommandAction {
  Run,        // the words are the command tail
  Help,       // print the usage
  Version,    // print the version
  Show,       // print the settings as NAME=VALUE lines
  Check,      // report where VELTRANE.INI (or the file named) differs from what a run writes
  Get,        // print the named settings' values, one a line
  Set,        // set settings as the screens would, and save
  SetFrom,    // the same, from a file of NAME=VALUE lines (a request for Set)
  DryRun,     // a Set that saves nothing and prints what would change (a request for Set)
  ListDoors,  // print the door catalogue
  Refused,    // a usage error
};

// Which words start options: '-' on POSIX, where a '/' starts a path; '-' and '/' on
// Windows, where '/' is the usual option prefix and no path of a hub starts with it.
enum class OptionPrefixes { Dash, DashAndSlash };
#ifdef _WIN32
constexpr OptionPrefixes NativeOptionPrefixes = OptionPrefixes::DashAndSlash;
#else
constexpr OptionPrefixes NativeOptionPrefixes = OptionPrefixes::Dash;
#endif

struct OptionSpelling {
  std::string_view Text;   // as typed, case and all
  bool SlashForm = false;  // an option only where '/' starts options
};

// What an option takes after it: nothing; the next word as it stands (blanks too); or the
// next word unless it starts with '-'. "--option=VALUE" gives it in the same word.
enum class OptionValue { None, Needed, Optional };

struct OptionSpec {
  // Its spellings, in the usage's order; those starting with '/' are listed only where '/'
  // starts options. The last is the one messages name.
  std::span<const OptionSpelling> Names;
  CommandAction Action;
  OptionValue Takes;
  std::string_view ValueName;  // what the usage calls its value ("NAME=VALUE", "FILE")
  // The request it makes: its own action, or the one it goes with (Set for --set-from and
  // --dry-run). Options that are not alone go together when they make the same request.
  CommandAction Request;
  bool Repeatable;  // may be given again; otherwise twice is a usage error
  bool Alone;       // no other word goes with it
  // Works on VELTRANE.INI without the screens, for scripts: named in any word, it makes all
  // the words options, so that a script's words never become a hub directory.
  bool ForScripts;
  std::string_view Does;  // what the usage says it does
  // Stands first, before the command tail: the words after it are the run's.
  bool LeadsTail = false;
};

inline constexpr OptionSpelling ShowNames[] = {{"--show"}};
inline constexpr OptionSpelling CheckNames[] = {{"--check"}};
inline constexpr OptionSpelling SetNames[] = {{"--set"}};
inline constexpr OptionSpelling GetNames[] = {{"--get"}};
inline constexpr OptionSpelling SetFromNames[] = {{"--set-from"}};
inline constexpr OptionSpelling DryRunNames[] = {{"--dry-run"}};
inline constexpr OptionSpelling ListDoorsNames[] = {{"--list-doors"}};
// /? as Windows programs have it, on every build.
inline constexpr OptionSpelling HelpNames[] = {{"/?"}, {"/h", true}, {"/help", true},
                                               {"-h"}, {"-?"},       {"--help"}};
inline constexpr OptionSpelling VersionNames[] = {{"/version", true}, {"--version"}};
inline constexpr OptionSpelling PlainNames[] = {{"--plain"}};

// The script options first, then the others; the usage lists them in this order.
// clang-format off
inline constexpr OptionSpec OptionTable[] = {
    //                                       value                              request              repeated alone  scripts
    {ShowNames,      CommandAction::Show,      OptionValue::None,     "",           CommandAction::Show,      false, true,  true,
     "print the 33 settings as NAME=VALUE lines"},
    {CheckNames,     CommandAction::Check,     OptionValue::Optional, "FILE",       CommandAction::Check,     false, true,  true,
     "check FILE (VELTRANE.INI) against what a run writes"},
    {ListDoorsNames, CommandAction::ListDoors, OptionValue::None,     "",           CommandAction::ListDoors, false, true,  true,
     "print the doors: number, code, title, hub (tab-separated)"},
    {GetNames,       CommandAction::Get,       OptionValue::Needed,   "NAME",       CommandAction::Get,       true,  false, true,
     "print a setting's value alone on its line"},
    {SetNames,       CommandAction::Set,       OptionValue::Needed,   "NAME=VALUE", CommandAction::Set,       true,  false, true,
     "set a setting as the screens would, and save (no screens)"},
    {SetFromNames,   CommandAction::SetFrom,   OptionValue::Needed,   "FILE",       CommandAction::Set,       true,  false, true,
     "set the NAME=VALUE lines of FILE (- for standard input)"},
    {DryRunNames,    CommandAction::DryRun,    OptionValue::None,     "",           CommandAction::Set,       false, false, true,
     "save nothing; print each NAME=VALUE that would change"},
    {HelpNames,      CommandAction::Help,      OptionValue::None,     "",           CommandAction::Help,      false, true,  false,
     "show this text"},
    {VersionNames,   CommandAction::Version,   OptionValue::None,     "",           CommandAction::Version,   false, true,  false,
     "show the version"},
    {PlainNames,     CommandAction::Run,       OptionValue::None,     "",           CommandAction::Run,       false, false, false,
     "show plain lines, for screen readers", true},
};
// clang-format on

// An option's value as given: Set's NAME=VALUE, SetFrom's FILE, Get's NAME, Check's FILE.
struct GivenValue {
  CommandAction Option;
  std::string Text;
  friend bool operator==(const GivenValue&, const GivenValue&) = default;
};

struct CommandRequest {
  CommandAction Action = CommandAction::Run;
  std::vector<GivenValue> Values;  // in the order given
  bool DryRun = false;             // Set: --dry-run was given
  std::string Error;               // Refused: what was wrong, for the line before the usage
  // Run: shown as plain lines (--plain), and the first word of the command tail.
  bool Plain = false;
  std::size_t TailStart = 0;
};

// The one rule for every option: a word is an option when it is one with the blanks around
// it skipped (as a quoted word may have them), or "--option=VALUE"; words of blanks alone
// are passed over. Any word that names an option for scripts makes the words options (a
// usage error unless they are a valid use). Otherwise a first word that starts with one of
// the prefixes or is an option's spelling (/?) is options; a first word NAME=VALUE with a
// setting's NAME is a usage error (no DOS path holds a '='); any other first word, and none,
// is a run.
CommandRequest ReadCommandLine(std::span<const std::string> words,
                               OptionPrefixes prefixes = NativeOptionPrefixes);
// True when a word names an option for scripts.
bool NamesSettingsOption(std::span<const std::string> words,
                         OptionPrefixes prefixes = NativeOptionPrefixes);

// The usage text, ended by a LF, built from OptionTable.
std::string UsageText(OptionPrefixes prefixes = NativeOptionPrefixes);

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_COMMAND_LINE_H_
