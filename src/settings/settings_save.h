// Saving VELTRANE.INI so that a failure, a crash, a signal or another user on the machine
// leaves the old file or the new one, never a mix nor a file of someone else's.
#ifndef ZELKORA_SETTINGS_SETTINGS_SAVE_H_
#define ZELKORA_SETTINGS_SETTINGS_SAVE_H_

#include <string>

#include "settings/file_system.h"
#include "settings/setup_state.h"

namespace zelkora {

class Process;

// The file that saving replaces: VELTRANE.INI, or where its symbolic links lead.
struct SaveTarget {
  std::string Path;
  bool Exists = false;
  FileStatus Status;
};

// VELTRANE.INI (or the file its links lead to) under this process's exclusive lock, on the
// one handle that reading it and a rewrite in place use, from before it is read until its
// save has ended, so that updates made at once run one after another and none is lost.
// Taking it waits up to 10 s for another writer's lock (then error 70; read locks are no
// veto), and takes it again on the file now there when another saver renamed a new one in
// while this one waited. No file yet: nothing to lock, and the save puts the new file in
// place only where no file of that name has appeared. A file system without locks (and
// Windows, whose sharing modes keep a second writer out) holds nothing. No lock file is made.
class SettingsLock {
 public:
  SettingsLock(FileSystem& files, Process& process)
      : files_(files), process_(process), handle_(files) {}
  // Takes it (again after a save that found the name taken, releasing what it held). A file
  // that may not be replaced (a directory, a read-only file) stops as a save does.
  void Take();
  // The locked handle; -1 when none is held (no file, or no locks).
  int Handle() const { return handle_.Get(); }
  bool FileExists() const { return target_.Exists; }

 private:
  friend void SaveSettings(const SetupState& state, FileSystem& files, Process& process);
  friend bool SaveSettings(const SetupState& state, FileSystem& files, Process& process,
                           SettingsLock& lock);
  FileSystem& files_;
  Process& process_;
  SaveTarget target_;
  FileHandle handle_;
};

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
// A screen run's save takes the lock for the save only, so the last complete save wins.
void SaveSettings(const SetupState& state, FileSystem& files, Process& process);
// The save of an update that holds `lock` since before it read the file, which ends with
// the lock released. False (nothing written) when there was no file and another saver has
// put one there since: take the lock again and start over on that file.
bool SaveSettings(const SetupState& state, FileSystem& files, Process& process, SettingsLock& lock);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_SAVE_H_
