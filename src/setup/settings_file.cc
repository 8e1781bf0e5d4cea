// Placeholder until the settings file lands.
#include "setup/settings_file.h"

#include "setup/file_system.h"

namespace zelkora {
void LoadSettings(SetupState&, FileSystem&) {}
void SaveSettings(const SetupState&, FileSystem&) {}
std::unique_ptr<FileSystem> MakePosixFileSystem() { return std::make_unique<FileSystem>(); }
}  // namespace zelkora
