#include "program/command_line.h"

#include <algorithm>
#include <optional>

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

// A word as an option: "--set" alone, or "--set=VALUE" with its value in the word.
struct OptionWord {
  const OptionSpec* Option = nullptr;
  std::string Name;                  // the spelling as typed
  std::optional<std::string> Value;  // after the '=' of "--option=VALUE"
};

OptionWord ReadOptionWord(std::string_view word, OptionPrefixes prefixes) {
  const std::string_view bare = WithoutBlanks(word);
  if (const OptionSpec* option = FindOption(bare, prefixes)) return {option, std::string(bare), {}};
  const std::size_t equals = bare.find('=');
  if (!bare.starts_with("--") || equals == std::string_view::npos) return {};
  const std::string_view name = bare.substr(0, equals);
  const OptionSpec* option = FindOption(name, prefixes);
  if (option == nullptr) return {};
  // The value as it stands after the '=', blanks too: only the blanks before the option go.
  const std::size_t start = word.find_first_not_of(' ');
  return {option, std::string(name), std::string(word.substr(start + equals + 1))};
}

// A word that starts options: one with an option's prefix, or an option.
bool IsOption(std::string_view bare, OptionPrefixes prefixes) {
  return bare.starts_with('-') ||
         (prefixes == OptionPrefixes::DashAndSlash && bare.starts_with('/')) ||
         FindOption(bare, prefixes) != nullptr;
}

// "--set NAME=VALUE" or "--check [FILE]" as messages and the usage write an option.
std::string UsageForm(const OptionSpec& option, std::string_view name) {
  std::string form(name);
  if (option.Takes == OptionValue::None) return form;
  const bool optional = option.Takes == OptionValue::Optional;
  form.append(optional ? " [" : " ").append(option.ValueName).append(optional ? "]" : "");
  return form;
}
std::string UsageForm(const OptionSpec& option) {
  return UsageForm(option, option.Names.back().Text);
}

// What a refused option for scripts is told: which options go alone and which go together.
std::string ScriptRule() {
  std::string alone;
  std::string together;
  for (const OptionSpec& option : OptionTable) {
    if (!option.ForScripts) continue;
    std::string& list = option.Alone ? alone : together;
    if (!list.empty()) list += ", ";
    list += option.Names.back().Text;
  }
  return alone + " are given alone; " + together +
         " only with themselves (--get with --get, the others with each other)";
}

CommandRequest Refused(std::string why) {
  return {CommandAction::Refused, {}, false, std::move(why)};
}

// The words of a command line that names an option for scripts.
CommandRequest ReadScriptOptions(std::span<const std::string> words, OptionPrefixes prefixes) {
  CommandRequest request;
  bool first = true;
  std::vector<const OptionSpec*> given;
  bool acts = false;  // an option that does something on its own (not --dry-run) was given
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (IsBlanks(words[i])) continue;
    const OptionWord word = ReadOptionWord(words[i], prefixes);
    const OptionSpec* option = word.Option;
    if (option == nullptr || !option->ForScripts || (option->Alone && !first) ||
        (request.Action != CommandAction::Run && option->Request != request.Action)) {
      return Refused("'" + words[i] + "' cannot go with these options: " + ScriptRule());
    }
    if (word.Value && option->Takes == OptionValue::None) {
      return Refused(word.Name + " takes no value");
    }
    if (!option->Repeatable && std::ranges::find(given, option) != given.end()) {
      return Refused(word.Name + " is given twice");
    }
    given.push_back(option);
    first = false;
    request.Action = option->Request;
    acts = acts || option->Action == option->Request || option->Action == CommandAction::SetFrom;
    if (option->Action == CommandAction::DryRun) request.DryRun = true;
    std::optional<std::string> value = word.Value;
    if (!value && option->Takes == OptionValue::Needed) {
      if (++i == words.size())
        return Refused(UsageForm(*option, word.Name) + " is missing its value");
      value = words[i];
    }
    if (!value && option->Takes == OptionValue::Optional && i + 1 < words.size() &&
        !IsBlanks(words[i + 1]) && !WithoutBlanks(words[i + 1]).starts_with('-')) {
      value = words[++i];
    }
    if (value && value->empty())
      return Refused(UsageForm(*option, word.Name) + ": the value is empty");
    if (value) request.Values.push_back({option->Action, std::move(*value)});
    if (option->Alone) {
      for (std::size_t next = i + 1; next < words.size(); ++next) {
        if (!IsBlanks(words[next])) return Refused(word.Name + " is given alone");
      }
    }
  }
  if (!acts) return Refused("--dry-run goes with --set or --set-from");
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
    const OptionSpec* option = ReadOptionWord(word, prefixes).Option;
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
  if (!given.empty()) {
    const std::string_view word = given.front();
    const std::size_t equals = word.find('=');
    if (equals != std::string_view::npos && FindSettingsLine(word.substr(0, equals))) {
      std::string why = "'";
      why.append(word).append("' is a setting: to set it, give --set ").append(word);
      return Refused(std::move(why));
    }
  }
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
  return {option->Action, {}, false, {}};
}

std::string UsageText(OptionPrefixes prefixes) {
  std::string usage = "usage: zelkora";
  for (const OptionSpec& option : OptionTable) {
    if (option.LeadsTail) usage += " [" + std::string(option.Names.back().Text) + "]";
  }
  usage += " [HUB-DIRECTORY]\n       zelkora";
  // The options that go alone on one line, then a line for each request of those that go
  // together.
  const char* between = " ";
  for (const OptionSpec& option : OptionTable) {
    if (!option.ForScripts || !option.Alone) continue;
    usage += between + UsageForm(option);
    between = " | ";
  }
  for (const OptionSpec& request : OptionTable) {
    if (!request.ForScripts || request.Alone || request.Action != request.Request) continue;
    std::vector<const OptionSpec*> group;
    for (const OptionSpec& option : OptionTable) {
      if (option.ForScripts && !option.Alone && option.Request == request.Action) {
        group.push_back(&option);
      }
    }
    usage += "\n       zelkora";
    for (const OptionSpec* option : group) {
      const std::string form = UsageForm(*option);
      const std::string more = option->Repeatable ? " ...]" : "]";
      usage += group.size() == 1 ? " " + form + " [" + form + more : " [" + form + more;
    }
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
      if (option.Action == CommandAction::Set) AppendWrapped(usage, SettingNames(), column, 0);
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
