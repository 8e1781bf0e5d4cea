// The walk to VELTRANE.INI through its symbolic links, which loading and saving share, and
// the lock rules both keep. Only the settings files' own code uses it.
#ifndef ZELKORA_SETTINGS_SETTINGS_LINKS_H_
#define ZELKORA_SETTINGS_SETTINGS_LINKS_H_

#include <string>

#include "settings/file_errors.h"
#include "settings/file_system.h"

namespace zelkora {

// How long loading and an in-place rewrite wait for another program's lock on the file.
constexpr int LockWaitMs = 10 * 1000;

// Only these mean a file system without locks; the file is then used without one.
bool NoLocks(int error);

// Resolves `path` one name at a time, as the kernel's lookup does, reading each symbolic link
// itself so that the protected-links rule holds at every link whatever the system's own
// setting: in a sticky directory that anyone may write, a link is followed only when it
// belongs to this process's user or to the directory's owner. Another user's link planted
// there stops the run with error 75 before anything is opened, created or written. Returns 0
// with `path` naming the file reached (no link on the way) and `status` its lstat; ENOENT
// with `path` where the missing file would be; ENOTDIR or ELOOP when the names lead nowhere.
// Any other failure stops the run with the error number of `step`.
int ResolveLinks(FileSystem& files, FileStep step, std::string& path, FileStatus& status);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_LINKS_H_
