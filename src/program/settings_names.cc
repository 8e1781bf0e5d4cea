/*
 * Turns settings names into lines and back, and applies assignments to a SetupState so that its
 * lines take the form the prompts, the door screen or the command tail would give them. Assign
 * finds the line, picks the rules by its kind and writes to the shared state only once the value
 * has passed; a door goes on to AssignDoor. Since network-id and hub-directory also rewrite the
 * role, and the hub-only doors depend on that role, the order of assignments matters. Finish comes
 * after the last one and judges the state as a whole.
 */
#include "program/settings_names.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cells/key_decoder.h"
#include "cells/shown_text.h"
#include "console/line_input.h"
#include "screens/door_catalogue.h"
#include "screens/door_selection_screen.h"
#include "screens/settings_screen.h"
#include "settings/answer_rules.h"
#include "settings/command_tail.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "settings/settings_lines.h"

namespace zelkora {
namespace {

// The directory prompts, whose questions say which line each stores.
constexpr const PromptQuestion* DirectoryQuestions[] = {&InboundDirQuestion, &OutboundDirQuestion,
                                                        &LogDirQuestion};

constexpr const PromptQuestion* DirectoryQuestion(int line) {
  for (const PromptQuestion* question : DirectoryQuestions) {
    if (question->Line == line) return question;
  }
  return nullptr;
}

// Assign dereferences DirectoryQuestion's result without a null check. This holds it to that at
// compile time: a Directory row added to the table without an entry in DirectoryQuestions stops
// the build.
consteval bool EveryDirectoryHasItsPrompt() {
  for (const SettingsLineRow& row : SettingsLineTable) {
    if (row.Kind == SettingKind::Directory && DirectoryQuestion(row.Line) == nullptr) return false;
  }
  return true;
}
static_assert(EveryDirectoryHasItsPrompt());

// What makes a value that the answer rules refused unreadable, in the prompts' order.
std::string WhyRefused(std::string_view value) {
  if (value.find(Separator) != std::string_view::npos) return "a comma cannot be stored";
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return "the codes of CR and LF cannot be stored";
  }
  if (value.find(EndOfData) != std::string_view::npos) return "code 26 cannot be stored";
  if (StartsWithQuote(value)) return "a directory cannot start with a double quote";
  // Reached when the value was refused for none of the reasons named above.
  return "this value would not read back";
}

// What a prompt's line editor could not have given: longer than it takes, the abort
// answer where a prompt takes it so, a code that no key types. Nothing when it could.
std::optional<std::string> WhyNotTyped(std::string_view answer, bool abort_answer) {
  if (answer.size() > static_cast<std::size_t>(LineInputLimit)) {
    return "longer than the " + std::to_string(LineInputLimit) + " characters a prompt takes";
  }
  if (abort_answer && answer == AbortAnswer) {
    return "@ alone abandons the run at its prompt, so no prompt stores it";
  }
  for (const char c : answer) {
    // Where char is signed, codes from 128 up would be negative; the cast gives CodeCanBeTyped and
    // the message the code as 0 to 255.
    const auto code = static_cast<std::uint8_t>(c);
    if (!CodeCanBeTyped(code)) {
      return "code " + std::to_string(code) + (code == 9 ? " (a tab)" : "") +
             " is typed by no key at a prompt";
    }
  }
  return std::nullopt;
}

// The edits that turn one name into another, a swap of two neighbours counting as one.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits from the first i characters of a to the first j of b. Row 0 and
  // column 0 are pure insertions and deletions, so an empty name needs no case of its own.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // The last two characters are the same pair reversed: one edit on top of the prefixes before
      // both. INBOUDN to INBOUND thus costs 1, not the 2 of two substitutions. The tests on i and
      // j keep the indexes from going below 0.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// Only for a line whose row is of kind Door: doors count from 1 and the catalogue from 0, hence
// the subtraction.
const CatalogueDoor& DoorOfLine(int line) {
  return DoorCatalogue[static_cast<std::size_t>(SettingsRow(line).Door - 1)];
}

}  // namespace

std::string SettingName(int line) {
  return std::string(SettingsRow(line).Name);
}

std::optional<int> SettingLine(std::string_view name) {
  return FindSettingsLine(name);
}

std::string NoSuchSetting(std::string_view name) {
  // Both sides are compared in upper case, so a difference in case does not count as an edit.
  const std::string given = UpperCase(name);
  std::string_view nearest;
  std::size_t best = 3;  // more edits than two is another word
  for (const SettingsLineRow& row : SettingsLineTable) {
    // door.28 is no typing slip of door.2 or door.18.
    if (row.Kind == SettingKind::Door && name.starts_with("door.")) continue;
    const std::size_t distance = EditDistance(given, UpperCase(row.Name));
    // The second limit keeps short names from matching almost anything: role has 4 characters, so
    // only a distance of 1 passes (rule is a slip of it, ro at distance 2 is not). As the
    // comparison with best is strict, the first row in the table wins a tie.
    if (distance < best && distance < row.Name.size() / 2) {
      best = distance;
      nearest = row.Name;
    }
  }
  std::string why = "no setting " + std::string(name);
  if (!nearest.empty()) return why + " (did you mean " + std::string(nearest) + "?)";
  if (name.starts_with("door.")) {
    return why + " (the doors are door.1 to door." + std::to_string(DoorCount) + ")";
  }
  return why;
}

std::string ShownSettings(const SettingsImage& lines, Charset charset) {
  std::string text;
  for (const SettingsLineRow& row : SettingsLineTable) {
    text += row.Name;
    text += '=';
    text += ShownText(lines[row.Line], charset);
    text += '\n';
  }
  return text;
}

std::optional<SetRefusal> SettingsAssignments::Assign(std::string_view name,
                                                      std::string_view value) {
  const std::optional<int> found = SettingLine(name);
  if (!found) return SetRefusal{"", NoSuchSetting(name)};
  const int line = *found;
  SettingsImage& lines = state_.SettingsLines;
  const std::string answer = UpperCase(value);
  auto refused = [&](std::string why) { return SetRefusal{std::string(name), std::move(why)}; };

  switch (SettingsRow(line).Kind) {
    case SettingKind::NetworkId: {
      if (answer.empty()) return refused("the network ID cannot be empty");
      // So that a shown ID is taken back as it is.
      std::string_view id = answer;
      // The prefix comes off before the checks, so the length limit and the @ rule apply to the
      // part typed at the prompt.
      if (id.starts_with(NodeIdPrefix)) id.remove_prefix(NodeIdPrefix.size());
      std::optional<std::string> stored = StoredAnswer(NodeIdQuestion, id);
      if (!stored) return refused(WhyRefused(answer));
      if (auto why = WhyNotTyped(id, true)) return refused(*why);
      lines[NetworkIdLine] = std::move(*stored);
      // An ID of its own belongs to a node, so this undoes an earlier hub-directory in the same
      // command.
      lines[RoleLine] = NodeRole;
      lines[HubDirectoryLine].clear();
      return std::nullopt;
    }
    case SettingKind::Role:
      if (answer != HubRole && answer != NodeRole) return refused("the role is NODE or HUB");
      // No line changes here: the role follows from network-id or hub-directory, and Finish only
      // compares it with what they left. Of several role assignments the last one counts.
      role_ = answer;  // judged once all assignments are made
      return std::nullopt;
    case SettingKind::Directory: {
      if (answer.empty()) return refused("a directory cannot be empty");
      std::optional<std::string> stored = StoredAnswer(*DirectoryQuestion(line), answer);
      if (!stored) return refused(WhyRefused(answer));
      if (auto why = WhyNotTyped(answer, true)) return refused(*why);
      lines[line] = std::move(*stored);
      return std::nullopt;
    }
    case SettingKind::HubDirectory: {
      // The value goes through MakeCommandTail as a run's command line does, not through the
      // prompt rules; WhyNotTyped is therefore not asked, since no prompt takes this setting.
      const std::string tail = MakeCommandTail(value);
      if (tail.empty()) {  // a node again, keeping its network ID
        lines[RoleLine] = NodeRole;
        lines[HubDirectoryLine].clear();
        return std::nullopt;
      }
      if (!HubModeFor(tail)) {
        return refused("a hub directory is longer than 3 characters, as a hub run's is");
      }
      std::string directory = HubDirectory(tail, true);
      if (!CanBeWritten(directory)) {
        return refused("code 26, or a double quote with a comma, cannot be stored");
      }
      // A hub's three lines change together, after the last refusal, so the state never holds a
      // hub role without its directory.
      lines[NetworkIdLine] = HubNetworkId;
      lines[RoleLine] = HubRole;
      lines[HubDirectoryLine] = std::move(directory);
      return std::nullopt;
    }
    case SettingKind::Door:
      return AssignDoor(line, answer);
  }
  return std::nullopt;
}

std::optional<SetRefusal> SettingsAssignments::AssignDoor(int line, std::string_view value) {
  const CatalogueDoor& door = DoorOfLine(line);
  std::string& stored = state_.SettingsLines[line];
  auto refused = [&](std::string why) { return SetRefusal{SettingName(line), std::move(why)}; };
  if (value.empty()) {  // the door takes part no more
    stored.clear();
    return std::nullopt;
  }
  // "CODE|CFG|DIRECTORY" as shown, or "CFG|DIRECTORY" as the two prompts are answered.
  std::string_view details = value;
  const std::string code_field = std::string(door.Code) + DoorFieldSeparator;
  if (details.starts_with(code_field) &&
      details.find(DoorFieldSeparator, code_field.size()) != std::string_view::npos) {
    details.remove_prefix(code_field.size());
  }
  const std::size_t bar = details.find(DoorFieldSeparator);
  if (bar == std::string_view::npos) return refused("the value is CFG|DIRECTORY");
  const std::string_view cfg_file = details.substr(0, bar);
  const std::string_view directory = details.substr(bar + 1);
  for (const std::string_view detail : {cfg_file, directory}) {
    if (BreaksValue(detail)) return refused(WhyRefused(detail));
    // The split was at the first bar, so only the directory can still hold one.
    if (detail.find(DoorFieldSeparator) != std::string_view::npos) {
      return refused("a | in the CFG name or the directory would split the door's line");
    }
    // The CFG name @ is a name on its screen; no door prompt abandons the run.
    if (auto why = WhyNotTyped(detail, false)) return refused(*why);
  }
  const DoorDetails stored_details = StoredDetails(cfg_file, directory);
  std::string entry = DoorLine(door, stored_details.CfgFileName, stored_details.DoorDirectory);
  // The door screen offers doors 25 to 27 only to a hub; a node keeps what it has.
  if (!DoorOffered(door, state_.SettingsLines[RoleLine] == HubRole) && entry != stored) {
    return refused("this door is offered only on a hub: set hub-directory before it");
  }
  stored = std::move(entry);
  return std::nullopt;
}

std::optional<SetRefusal> SettingsAssignments::Finish() const {
  const SettingsImage& lines = state_.SettingsLines;
  // For example, hub-directory followed by role=NODE leaves HUB in the line and is refused here.
  if (role_ && *role_ != lines[RoleLine]) {
    const std::string role = lines[RoleLine].empty() ? std::string("empty") : lines[RoleLine];
    return SetRefusal{"role", "the other settings leave the role " + role + ", not " + *role_};
  }
  // Only a new file must have these lines filled; in an existing one, empty lines are left for
  // other assignments to mend. All the missing names are gathered, so that one refusal lists them
  // together.
  if (!had_file_) {
    std::string missing;
    auto need = [&](int line, std::string_view name) {
      if (!lines[line].empty()) return;
      if (!missing.empty()) missing += ", ";
      missing += name;
    };
    need(NetworkIdLine, "network-id (or hub-directory)");
    for (const SettingsLineRow& row : SettingsLineTable) {
      if (row.Kind == SettingKind::Directory) need(row.Line, row.Name);
    }
    if (!missing.empty()) {
      return SetRefusal{"", "there is no VELTRANE.INI yet, and a new one needs " + missing};
    }
  }
  // Asked with or without a file: clearing the last door of an existing file is refused too.
  if (!AnyDoorSelected(state_)) {
    return SetRefusal{"door", "at least one door must take part, as the door screen requires"};
  }
  return std::nullopt;
}

}  // namespace zelkora
