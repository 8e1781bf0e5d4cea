// The settings fixtures of tests/data/settings, and a load through the in-memory file system.
#ifndef ZELKORA_SUPPORT_SETTINGS_FILES_H_
#define ZELKORA_SUPPORT_SETTINGS_FILES_H_

#include <fstream>
#include <sstream>
#include <string>

#include "settings/settings_file.h"
#include "support/memory_file_system.h"

namespace zelkora {

inline std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(ZELKORA_TEST_DATA) + "/settings/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// What LoadSettings leaves in a state whose line 1 said "not loaded".
inline SetupState Loaded(MemoryFileSystem& files) {
  SetupState state;
  state.SettingsLines[1] = "not loaded";
  LoadSettings(state, files, files.ProcessSeam());
  return state;
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_SETTINGS_FILES_H_
