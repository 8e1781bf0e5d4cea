#include "program/command_line.h"

#include <algorithm>

#include "settings/settings_lines.h"

namespace zelkora {
namespace {

// The usage's columns: what an option does stands from this column on (or two blanks after
// the longest spellings of its group, the options for scripts or the others), and no line
// reaches the last column.
constexpr std::size_t DoesColumn = 20;
constexpr std::size_t UsageWidth = 79;

std::string_view WithoutBlanks(std::string_view word) {
  const std::size_t start = word.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  word.remove_prefix(start);
  return word.substr(0, word.find_last_not_of(' ') + 1);
}

bool IsBlanks(std::string_view word) {
  return WithoutBlanks(word).empty();
}

const OptionSpec* FindOption(std::string_view word, OptionPrefixes prefixes) {
  const std::string_view bare = WithoutBlanks(word);
  for (const OptionSpec& option : OptionTable) {
    for (const OptionSpelling& name : option.Names) {
      if (name.Text != bare) continue;
      if (name.SlashForm && prefixes != OptionPrefixes::DashAndSlash) continue;
      return &option;
    }
  }
  return nullptr;
}

// A word that starts options: one with an option's prefix, or an option.
bool IsOption(std::string_view bare, OptionPrefixes prefixes) {
  return bare.starts_with('-') ||
         (prefixes == OptionPrefixes::DashAndSlash && bare.starts_with('/')) ||
         FindOption(bare, prefixes) != nullptr;
}

// "--set NAME=VALUE" as messages and the usage write an option.
std::string UsageForm(const OptionSpec& option, std::string_view name) {
  std::string form(name);
  if (option.TakesAssignment) form += " NAME=VALUE";
  return form;
}
std::string UsageForm(const OptionSpec& option) {
  return UsageForm(option, option.Names.back().Text);
}

// What a refused option for scripts is told: which options go alone and which repeat.
std::string ScriptRule() {
  std::string alone;
  std::string repeated;
  for (const OptionSpec& option : OptionTable) {
    if (!option.ForScripts || (!option.Alone && !option.Repeatable)) continue;
    std::string& list = option.Alone ? alone : repeated;
    if (!list.empty()) list += " and ";
    list += option.Alone ? std::string(option.Names.back().Text) : UsageForm(option);
  }
  return alone + " are given alone, and only " + repeated + " may be repeated";
}

CommandRequest Refused(std::string why) {
  return {CommandAction::Refused, {}, std::move(why)};
}

// The words of a command line that names an option for scripts.
CommandRequest ReadScriptOptions(std::span<const std::string> words, OptionPrefixes prefixes) {
  CommandRequest request;
  bool first = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (IsBlanks(words[i])) continue;
    const OptionSpec* option = FindOption(words[i], prefixes);
    const std::string name(WithoutBlanks(words[i]));
    if (option != nullptr && option->ForScripts && option->Alone && first) {
      for (std::size_t next = i + 1; next < words.size(); ++next) {
        if (!IsBlanks(words[next])) return Refused(name + " is given alone");
      }
      return {option->Action, {}, {}};
    }
    if (option == nullptr || !option->ForScripts || option->Alone) {
      return Refused("'" + words[i] + "' cannot go with these options: " + ScriptRule());
    }
    first = false;
    request.Action = option->Action;
    if (option->TakesAssignment) {
      if (++i == words.size()) return Refused(name + " needs NAME=VALUE");
      request.Assignments.push_back(words[i]);
    }
  }
  return request;
}

// `text` from the column on, in lines that end before UsageWidth, each word whole; the first
// line goes on from `start`.
void AppendWrapped(std::string& usage, std::string_view text, std::size_t column,
                   std::size_t start) {
  std::size_t at = start;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find(' ', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(from, end - from);
    if (at > column && at + 1 + word.size() > UsageWidth) {
      usage += '\n';
      at = 0;
    }
    if (at < column) {
      usage.append(column - at, ' ');
      at = column;
    } else {
      usage += ' ';
      ++at;
    }
    usage += word;
    at += word.size();
    from = end + 1;
  }
  usage += '\n';
}

// "names: network-id role ... door.1 ... door.27": what NAME may be.
std::string SettingNames() {
  std::string names = "names:";
  std::string_view first_door;
  std::string_view last_door;
  for (const SettingsLineRow& row : SettingsLineTable) {
    if (row.Kind == SettingKind::Door) {
      if (first_door.empty()) first_door = row.Name;
      last_door = row.Name;
      continue;
    }
    names += ' ';
    names += row.Name;
  }
  return names + " " + std::string(first_door) + " ... " + std::string(last_door) +
         " (a door: CFG|DIRECTORY)";
}

// "  /?, /h, --help": an option's spellings as the usage lists them.
std::string ListedNames(const OptionSpec& option, OptionPrefixes prefixes) {
  std::string listed = "  ";
  for (const OptionSpelling& name : option.Names) {
    if (name.Text.starts_with('/') && prefixes != OptionPrefixes::DashAndSlash) continue;
    if (listed.size() > 2) listed += ", ";
    listed += UsageForm(option, name.Text);
  }
  return listed;
}

}  // namespace

bool NamesSettingsOption(std::span<const std::string> words, OptionPrefixes prefixes) {
  for (const std::string& word : words) {
    const OptionSpec* option = FindOption(word, prefixes);
    if (option != nullptr && option->ForScripts) return true;
  }
  return false;
}

CommandRequest ReadCommandLine(std::span<const std::string> words, OptionPrefixes prefixes) {
  // Their values may hold blanks: each word is taken as the system split it.
  if (NamesSettingsOption(words, prefixes)) return ReadScriptOptions(words, prefixes);
  std::vector<std::string_view> given;
  std::size_t first = words.size();  // the first word that is not blanks
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (IsBlanks(words[i])) continue;
    if (given.empty()) first = i;
    given.push_back(WithoutBlanks(words[i]));
  }
  // A mistyped option would otherwise become a hub directory.
  if (given.empty() || !IsOption(given.front(), prefixes)) return {};
  const std::string_view name = given.front();
  const OptionSpec* option = FindOption(name, prefixes);
  if (option == nullptr) return Refused("unknown option '" + std::string(name) + "'");
  if (option->LeadsTail) {
    // Nor after it: a mistyped option is no hub directory either.
    if (given.size() > 1 && IsOption(given[1], prefixes)) {
      return Refused("unexpected '" + std::string(given[1]) + "' after '" + std::string(name) +
                     "'");
    }
    CommandRequest run;
    run.Plain = true;
    run.TailStart = first + 1;
    return run;
  }
  if (given.size() > 1) {
    return Refused("unexpected '" + std::string(given[1]) + "' after '" + std::string(name) + "'");
  }
  return {option->Action, {}, {}};
}

std::string UsageText(OptionPrefixes prefixes) {
  std::string usage = "usage: zelkora";
  for (const OptionSpec& option : OptionTable) {
    if (option.LeadsTail) usage += " [" + std::string(option.Names.back().Text) + "]";
  }
  usage += " [HUB-DIRECTORY]\n       zelkora";
  const char* between = " ";
  for (const OptionSpec& option : OptionTable) {
    if (!option.ForScripts) continue;
    usage += between;
    usage += UsageForm(option);
    if (option.Repeatable) usage += " [" + UsageForm(option) + " ...]";
    between = " | ";
  }
  usage +=
      "\nCreates or edits VELTRANE.INI in the current directory.\n"
      "A hub directory longer than 3 characters makes this run a hub run.\n";
  for (const bool scripts : {true, false}) {
    std::size_t column = DoesColumn;
    for (const OptionSpec& option : OptionTable) {
      if (option.ForScripts == scripts) {
        column = std::max(column, ListedNames(option, prefixes).size() + 2);
      }
    }
    for (const OptionSpec& option : OptionTable) {
      if (option.ForScripts != scripts) continue;
      const std::string names = ListedNames(option, prefixes);
      usage += names;
      AppendWrapped(usage, option.Does, column, names.size());
      if (option.TakesAssignment) AppendWrapped(usage, SettingNames(), column, 0);
    }
  }
#ifdef _WIN32
  usage += "The manual: README.txt, beside zelkora.exe\n";
#else
  usage += "The manual: man zelkora\n";
#endif
  return usage;
}

}  // namespace zelkora
