// The walk to VELTRANE.INI through its symbolic links, which loading and saving share, and
// the lock rules both keep. Only the settings files' own code uses it.
#ifndef ZELKORA_SETTINGS_SETTINGS_LINKS_H_
#define ZELKORA_SETTINGS_SETTINGS_LINKS_H_

#include <string>

#include "settings/file_errors.h"
#include "settings/file_system.h"
#include "settings/process.h"

namespace zelkora {

// How long an in-place rewrite waits for another program's write lock on the file.
constexpr int LockWaitMs = 10 * 1000;

// Only these mean a file system without locks; the file is then used without one.
bool NoLocks(int error);

// Resolves `path` one name at a time, as the kernel's lookup does, reading each symbolic link
// itself so that the protected-links rule holds at every link whatever the system's own
// setting: in a sticky directory that anyone may write, a link is followed only when it
// belongs to this process's user or to the directory's owner. Another user's link planted
// there stops the run with error 75 before anything is opened, created or written, and so
// does a file reached there that has other names (RefuseSharedHardLink). Returns 0 with
// `path` naming the file reached (no link on the way) and `status` its lstat; ENOENT with
// `path` where the missing file would be; ENOTDIR or ELOOP when the names lead nowhere. Any
// other failure stops the run with the error number of `step`.
int ResolveLinks(FileSystem& files, Process& process, FileStep step, std::string& path,
                 FileStatus& status);

// Stops the run with error 75 when the file at `path` (resolved, with `status`) has more
// than one name and stands in a sticky directory that anyone may write: there another user
// may have linked a file of this one's to that name (the kernel's protected-hardlinks rule
// is a setting, not a promise), and a link there is followed only by the rule above.
void RefuseSharedHardLink(FileSystem& files, FileStep step, const std::string& path,
                          const FileStatus& status);

// Whether `status` is that of the same file as `walked`, unchanged in kind.
bool SameFile(const FileStatus& walked, const FileStatus& status);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_LINKS_H_
