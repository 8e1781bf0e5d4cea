// The file steps that loading and saving VELTRANE.INI take, each returning 0 or an errno
// value, so that tests can fail any step (LoadSettings and SaveSettings map the errno
// values to the report's error numbers).
#ifndef ZELKORA_SETUP_FILE_SYSTEM_H_
#define ZELKORA_SETUP_FILE_SYSTEM_H_

#include <memory>

namespace zelkora {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The steps are declared by the settings file module.
};

std::unique_ptr<FileSystem> MakePosixFileSystem();

}  // namespace zelkora

#endif  // ZELKORA_SETUP_FILE_SYSTEM_H_
