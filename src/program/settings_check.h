// The check of VELTRANE.INI against what a complete run writes: 33 values, each on its own
// CR LF line, nothing before the end of the file that the reader drops or stops at, and
// each setting as a run stores it. For a script, or a sysop who edited the file by hand.
#ifndef ZELKORA_PROGRAM_SETTINGS_CHECK_H_
#define ZELKORA_PROGRAM_SETTINGS_CHECK_H_

#include <string>

namespace zelkora {

class FileSystem;
class Process;

// One line per finding, "VELTRANE.INI:LINE: what is wrong" with LINE the physical line
// (counted by CR LF), in the order of the lines; empty when the file is as a run writes it.
// No file: the one line that says so. A file that cannot be read stops as a run does.
struct SettingsFindings {
  bool FileFound = true;
  std::string Report;
};
SettingsFindings CheckSettingsFile(FileSystem& files, Process& process);

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_SETTINGS_CHECK_H_
