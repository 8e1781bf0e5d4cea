// The state of one run, created by the driver before anything else and handed by
// reference to every screen. SettingsLines is the only copy of the settings that
// anything changes; SelectionMarks is never stored.
#ifndef ZELKORA_SETTINGS_SETUP_STATE_H_
#define ZELKORA_SETTINGS_SETUP_STATE_H_

#include <array>
#include <string>

#include "settings/settings_lines.h"
#include "settings/version.h"

namespace zelkora {

// The 33 lines of VELTRANE.INI, numbered 1 to 33 as in the file: the one type for them,
// read, kept and written alike.
class SettingsImage {
 public:
  std::string& operator[](int line) { return lines_.at(line - 1); }
  const std::string& operator[](int line) const { return lines_.at(line - 1); }
  // Lines 1 to 33 in order.
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  friend bool operator==(const SettingsImage&, const SettingsImage&) = default;

 private:
  std::array<std::string, SettingsLineCount> lines_{};
};

struct SetupState {
  std::string VersionText = BuiltVersionText;
  std::string CommandTail;
  bool HubMode = false;
  SettingsImage SettingsLines;
  // Door N's mark at [N - 1]: empty, the selection glyph (code 251) or one blank.
  std::array<std::string, DoorCount> SelectionMarks{};
};

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETUP_STATE_H_
