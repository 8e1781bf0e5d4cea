// The settings by name, for a script: one name per settings line ("network-id", "role",
// "inbound", "outbound", "log-directory", "hub-directory", "door.1" to "door.27"), each
// shown as stored and set as the screens and the command tail would store it.
#ifndef ZELKORA_PROGRAM_SETTINGS_NAMES_H_
#define ZELKORA_PROGRAM_SETTINGS_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

#include "cells/charset.h"
#include "settings/setup_state.h"

namespace zelkora {

// The name of settings line 1 to SettingsLineCount.
std::string SettingName(int line);
// The line a name stands for; nothing for no setting of that name.
std::optional<int> SettingLine(std::string_view name);
// "no setting NAME", with the nearest name when it is a slip of one ("(did you mean
// network-id?)").
std::string NoSuchSetting(std::string_view name);

// The 33 lines as "NAME=VALUE" lines ended by LF, each value in the charset's text.
std::string ShownSettings(const SettingsImage& lines, Charset charset);

// Why an assignment, or the file it leaves, is refused: the setting concerned and the
// reason, for "zelkora: --set NAME: WHY".
struct SetRefusal {
  std::string Setting;
  std::string Why;
};

// The assignments of one --set command, applied in order to one state.
class SettingsAssignments {
 public:
  // `had_file`: the lines were read from VELTRANE.INI (otherwise they start empty).
  SettingsAssignments(SetupState& state, bool had_file) : state_(state), had_file_(had_file) {}

  // Sets the named line (and those it decides) from a value in code page 437 codes. A
  // refused value changes nothing.
  std::optional<SetRefusal> Assign(std::string_view name, std::string_view value);
  // After the last assignment: what a complete run would not leave (a role given that the
  // lines do not have, lines a run fills left empty in a new file, no door).
  std::optional<SetRefusal> Finish() const;

 private:
  std::optional<SetRefusal> AssignDoor(int line, std::string_view value);

  SetupState& state_;
  bool had_file_;
  std::optional<std::string> role_;
};

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_SETTINGS_NAMES_H_
