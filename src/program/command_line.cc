#include "program/command_line.h"

#include "settings/settings_lines.h"

namespace zelkora {
namespace {

// The usage's columns: an option's lines say what it does from this column on, and none
// reaches the last.
constexpr std::size_t DoesColumn = 20;
constexpr std::size_t UsageWidth = 79;

std::string_view WithoutBlanks(std::string_view word) {
  const std::size_t start = word.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  word.remove_prefix(start);
  return word.substr(0, word.find_last_not_of(' ') + 1);
}

const OptionSpec* FindOption(std::string_view word) {
  const std::string_view bare = WithoutBlanks(word);
  for (const OptionSpec& option : OptionTable) {
    if (option.Name == bare || (!option.Alias.empty() && option.Alias == bare)) return &option;
  }
  return nullptr;
}

bool IsBlanks(std::string_view word) {
  return WithoutBlanks(word).empty();
}

// "--set NAME=VALUE" as the usage writes an option.
std::string UsageForm(const OptionSpec& option) {
  std::string form(option.Name);
  if (option.TakesAssignment) form += " NAME=VALUE";
  return form;
}

// What a refused option for scripts is told: which options go alone and which repeat.
std::string ScriptRule() {
  std::string alone;
  std::string repeated;
  for (const OptionSpec& option : OptionTable) {
    if (!option.ForScripts) continue;
    std::string& list = option.Alone ? alone : repeated;
    if (!option.Alone && !option.Repeatable) continue;
    if (!list.empty()) list += " and ";
    list += option.Alone ? std::string(option.Name) : UsageForm(option);
  }
  return alone + " are given alone, and only " + repeated + " may be repeated";
}

CommandRequest Refused(std::string why) {
  return {CommandAction::Refused, {}, std::move(why)};
}

// The words of a command line that names an option for scripts.
CommandRequest ReadScriptOptions(std::span<const std::string> words) {
  CommandRequest request;
  bool first = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (IsBlanks(words[i])) continue;
    const OptionSpec* option = FindOption(words[i]);
    if (option != nullptr && option->ForScripts && option->Alone && first) {
      for (std::size_t next = i + 1; next < words.size(); ++next) {
        if (!IsBlanks(words[next])) return Refused(std::string(option->Name) + " is given alone");
      }
      return {option->Action, {}, {}};
    }
    if (option == nullptr || !option->ForScripts || option->Alone) {
      return Refused("'" + words[i] + "' cannot go with these options: " + ScriptRule());
    }
    first = false;
    request.Action = option->Action;
    if (option->TakesAssignment) {
      if (++i == words.size()) return Refused(std::string(option->Name) + " needs NAME=VALUE");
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

}  // namespace

bool NamesSettingsOption(std::span<const std::string> words) {
  for (const std::string& word : words) {
    const OptionSpec* option = FindOption(word);
    if (option != nullptr && option->ForScripts) return true;
  }
  return false;
}

CommandRequest ReadCommandLine(std::span<const std::string> words) {
  // Their values may hold blanks: each word is taken as the system split it.
  if (NamesSettingsOption(words)) return ReadScriptOptions(words);
  std::vector<std::string_view> given;
  for (const std::string& word : words) {
    if (!IsBlanks(word)) given.push_back(WithoutBlanks(word));
  }
  // A mistyped option would otherwise become a hub directory.
  if (given.empty() || !(given.front().starts_with('-') || given.front() == "/?")) return {};
  const std::string_view name = given.front();
  const OptionSpec* option = FindOption(name);
  if (option == nullptr) return Refused("unknown option '" + std::string(name) + "'");
  if (given.size() > 1) {
    return Refused("unexpected '" + std::string(given[1]) + "' after '" + std::string(name) + "'");
  }
  return {option->Action, {}, {}};
}

std::string UsageText() {
  std::string usage = "usage: zelkora [HUB-DIRECTORY]\n       zelkora";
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
  for (const OptionSpec& option : OptionTable) {
    if (option.Does.empty()) continue;
    std::string names = "  ";
    if (!option.Alias.empty()) names += std::string(option.Alias) + ", ";
    names += UsageForm(option);
    usage += names;
    AppendWrapped(usage, option.Does, DoesColumn, names.size());
    if (option.TakesAssignment) AppendWrapped(usage, SettingNames(), DoesColumn, 0);
  }
#ifdef _WIN32
  usage += "The manual: README.txt, beside zelkora.exe\n";
#else
  usage += "The manual: man zelkora\n";
#endif
  return usage;
}

}  // namespace zelkora
