// The check of VELTRANE.INI (or any file of its form) against what a complete run writes: 33
// values, each on its own CR LF line, nothing before the end of the file that the reader
// drops or stops at, and each setting as a run stores it. For a script, a sysop who edited
// the file by hand, and --set, which saves no file that reads other than its bytes say.
#ifndef ZELKORA_PROGRAM_SETTINGS_CHECK_H_
#define ZELKORA_PROGRAM_SETTINGS_CHECK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"
#include "settings/setup_state.h"

namespace zelkora {

class FileSystem;
class Process;

// One thing found on a physical line (counted by CR LF, or a CR alone). Misread: the file
// reads, but not as its bytes say (a value taken from another line, bytes dropped), so that
// a save would lose or move what the file holds; --set refuses such a file. The others are
// about a value's form, or bytes a save would put right: --set may be what mends them.
struct CheckFinding {
  std::uint64_t Line;
  std::string Text;
  bool Misread;
};

// The file's findings, by line and in the order found on each line; its 33 values when it
// holds them (without them a run stops with Input past end of file).
struct SettingsCheck {
  bool FileFound = true;
  std::optional<SettingsImage> Values;
  std::vector<CheckFinding> Findings;
};
// Reads the file at `path` as LoadSettings reads VELTRANE.INI (its links, its checks), or
// the file open as `locked` (SettingsLock) when that is a handle. A file that cannot be read
// stops as a run does.
SettingsCheck CheckSettings(FileSystem& files, Process& process,
                            std::string_view path = SettingsFileName, int locked = -1);

// "NAME:LINE: what is wrong" for each finding (only the misread ones when asked), each
// ended by LF.
std::string FindingLines(const SettingsCheck& check, std::string_view name,
                         bool misread_only = false);
bool AnyMisread(const SettingsCheck& check);

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_SETTINGS_CHECK_H_
