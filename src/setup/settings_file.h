// VELTRANE.INI: 33 lines, each ended by CR LF.
#ifndef ZELKORA_SETUP_SETTINGS_FILE_H_
#define ZELKORA_SETUP_SETTINGS_FILE_H_

#include <string_view>

namespace zelkora {

struct SetupState;
class FileSystem;

constexpr std::string_view SettingsFileName = "VELTRANE.INI";

// Fills the 33 settings lines from VELTRANE.INI, or with empty texts when there is none.
void LoadSettings(SetupState& state, FileSystem& files);
// Writes the 33 settings lines to VELTRANE.INI.
void SaveSettings(const SetupState& state, FileSystem& files);

}  // namespace zelkora

#endif  // ZELKORA_SETUP_SETTINGS_FILE_H_
