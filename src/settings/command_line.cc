/*
 * Decides from the split words whether the program runs or answers an option. Blanks around words
 * are dropped first, then the first remaining word alone settles whether this is an option line;
 * if so, it must match the table exactly and stand alone.
 */
#include "settings/command_line.h"

#include <string_view>

namespace zelkora {
namespace {

struct Option {
  std::string_view Name;
  CommandAction Action;
  bool SlashForm = false;  // an option only where '/' starts options
};

// Every option takes no further word.
constexpr Option Options[] = {
    {"-h", CommandAction::Help},
    {"-?", CommandAction::Help},
    {"--help", CommandAction::Help},
    {"/?", CommandAction::Help},  // as Windows programs have it, on every build
    {"/h", CommandAction::Help, true},
    {"/help", CommandAction::Help, true},
    {"--version", CommandAction::Version},
    {"/version", CommandAction::Version, true},
};

std::string_view WithoutBlanks(std::string_view word) {
  const std::size_t start = word.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  word.remove_prefix(start);
  return word.substr(0, word.find_last_not_of(' ') + 1);
}

// A lone "-" counts as an option too, and so ends as an unknown one instead of a run.
bool IsOption(std::string_view word, OptionPrefixes prefixes) {
  return word.starts_with('-') || word == "/?" ||
         (prefixes == OptionPrefixes::DashAndSlash && word.starts_with('/'));
}

}  // namespace

CommandRequest ReadOptions(const std::vector<std::string>& words, OptionPrefixes prefixes) {
  std::vector<std::string_view> given;
  // The reference matters: given keeps views into these strings, which a copy made per turn would
  // leave dangling.
  for (const std::string& word : words) {
    std::string_view bare = WithoutBlanks(word);
    if (!bare.empty()) given.push_back(bare);
  }
  // A mistyped option would otherwise become a hub directory.
  if (given.empty() || !IsOption(given.front(), prefixes)) return {};
  const std::string_view name = given.front();
  for (const Option& option : Options) {
    if (option.Name != name) continue;
    if (option.SlashForm && prefixes != OptionPrefixes::DashAndSlash) continue;
    // "--help x" is refused with "unexpected 'x' after '--help'"; only the first extra word is
    // named.
    if (given.size() > 1) {
      return {CommandAction::Refused,
              "unexpected '" + std::string(given[1]) + "' after '" + std::string(name) + "'"};
    }
    return {option.Action, {}};
  }
  return {CommandAction::Refused, "unknown option '" + std::string(name) + "'"};
}

}  // namespace zelkora
