// Saving VELTRANE.INI so that a failure, a crash, a signal or another user on the machine
// leaves the old file or the new one, never a mix nor a file of someone else's.
#ifndef ZELKORA_SETTINGS_SETTINGS_SAVE_H_
#define ZELKORA_SETTINGS_SETTINGS_SAVE_H_

#include "settings/setup_state.h"

namespace zelkora {

class FileSystem;
class Process;

// Replaces VELTRANE.INI (or the file its symbolic links lead to, by the same rule as
// LoadSettings) by the 33 lines: written to a new file beside it, readable by this process
// alone, that takes the old one's owner, group and extended attributes and then its mode,
// flushed, then renamed over it, so a failure or a crash leaves the old file whole. The new
// file's name ("<name>.<16 hex digits>.tmp") takes its digits from the system's random
// source, again after each name that exists already; a name another user made is never
// opened or removed, and one left by a crash is never read and harms nothing. Where a
// rename cannot keep the file's identity (the directory refuses a new file, has no room for
// one or is read-only, refuses the rename, the file has other names, or the new file cannot
// take its owner, group or attributes) the file is rewritten in place under an exclusive
// lock, so that a failure puts its old bytes back (a crash may leave a mix of old and new
// lines). The lock waits up to 10 s for another writer's, and then goes on when only read
// locks stand in its way. From the first change on disk to the end, the signals that end or
// stop the program wait (Process::HoldSignals). A file without any write permission bit is
// read-only, also for root: error 75, file unchanged.
void SaveSettings(const SetupState& state, FileSystem& files, Process& process);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_SAVE_H_
