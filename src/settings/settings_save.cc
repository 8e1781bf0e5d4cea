// Saving VELTRANE.INI: the new file beside the old one renamed over it, or the in-place
// rewrite where a rename cannot keep the file's identity.
#include "settings/settings_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "cells/failure.h"
#include "settings/file_errors.h"
#include "settings/file_system.h"
#include "settings/process.h"
#include "settings/settings_file.h"
#include "settings/settings_links.h"

namespace zelkora {
namespace {

constexpr std::size_t WriteChunkSize = 1024 * 1024;
constexpr int TemporaryNameTries = 100;
// The new file and the copy beside an in-place rewrite: nobody else's until complete.
constexpr unsigned PrivateMode = 0600;
constexpr unsigned NewFileMode = 0666;

// "dir/" for "dir/name", "" for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// How often the lock is taken again on a file renamed in meanwhile before the save stops:
// only savers that keep replacing the file without end (or an attacker) get that far.
constexpr int MaxLockTakes = 100;

SaveTarget FindSaveTarget(FileSystem& files, Process& process) {
  SaveTarget target;
  target.Path = std::string(SettingsFileName);
  int error = ResolveLinks(files, process, FileStep::FindTarget, target.Path, target.Status);
  if (error == ENOENT) return target;  // a dangling link gets its file created
  if (error != 0) FileErrorStop(FileStep::FindTarget, error);
  target.Exists = true;
  return target;
}

// Writes all of `bytes` at `offset` on; 0 or the errno met (ENOSPC when the disk took nothing).
int WriteAll(FileSystem& files, int handle, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    int error =
        files.Write(handle, offset, bytes.data(), std::min(bytes.size(), WriteChunkSize), written);
    if (error != 0) return error;
    if (written == 0) return ENOSPC;  // the disk took nothing
    bytes.remove_prefix(written);
    offset += written;
  }
  return 0;
}

// Whether a new name was refused, or found no room, or the directory is on a file system
// mounted read-only (a file mounted writable on its own inside it may still be written):
// a file of that name that exists is then rewritten in place.
bool NoNewName(int error) {
#ifdef EDQUOT  // not on Windows
  if (error == EDQUOT) return true;
#endif
  return error == EACCES || error == EPERM || error == ENOSPC || error == EROFS;
}

// "<target>.<16 hex digits>.tmp".
std::string TemporaryName(const std::string& target, std::uint64_t number) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
  return target + "." + digits + ".tmp";
}

// Creates a new file of a name nobody can guess beside the target, readable and writable by
// this process alone; 0 or the errno of the last try. A name that exists (made by another,
// who may have made many) is passed over for another random one: never opened, never removed.
int CreateBeside(FileSystem& files, Process& process, const std::string& target, std::string& name,
                 FileHandle& handle) {
  int error = EEXIST;
  for (int n = 0; n < TemporaryNameTries && error == EEXIST; ++n) {
    std::uint64_t number = 0;
    if (int random_error = process.Random(number)) return random_error;
    name = TemporaryName(target, number);
    error = files.CreateNew(name, PrivateMode, handle.Receive());
  }
  return error;
}

// The new file beside the old one; a failure closes and removes it.
class TemporaryFile {
 public:
  TemporaryFile(FileSystem& files, std::string path, FileHandle& handle)
      : files_(files), path_(std::move(path)), handle_(handle) {}

  [[noreturn]] void Abandon(FileStep step, int error,
                            SourceLocation where = SourceLocation::current()) {
    Discard();
    FileErrorStop(step, error, where);
  }

  // Closes and removes it, for a save that goes on another way.
  void Discard() {
    handle_.Close();
    files_.Remove(path_);
  }

  void Write(std::string_view bytes) {
    if (int error = WriteAll(files_, handle_.Get(), 0, bytes)) Abandon(FileStep::Write, error);
  }

  void SyncAndClose() {
    if (int error = files_.Sync(handle_.Get())) Abandon(FileStep::Flush, error);
    if (int error = handle_.Close()) Abandon(FileStep::CloseAfterWriting, error);
  }

  int Handle() const { return handle_.Get(); }

 private:
  FileSystem& files_;
  std::string path_;
  FileHandle& handle_;
};

// Rewrites the existing file through one handle, so that a failure leaves its old bytes:
//   0. open it (never through a link); lock it, waiting for another program's lock; check
//      it is the file looked at; hold the signals; where asked, write the complete new file
//      beside it and flush it (the copy, for recovery after a crash);
//   1. read back the bytes about to be overwritten (the first min(old, new) bytes);
//   2. where the new content is longer, write its tail past the old end first, so that a
//      full disk is met while the old 33 values are whole (reading ignores what follows);
//   3. overwrite the start;  4. flush;
//   5. where the new content is shorter, cut the file to it;  6. flush again;
//   7. close it (which releases the lock) and remove the copy.
// A failure before the first flush has succeeded puts the saved bytes back and cuts the file
// to its old length; after that flush the file already reads as the new values, so a failure
// only stops. The copy is kept when a failed restore may have left a mix of old and new bytes.
class InPlaceRewrite {
 public:
  // `handle`: the file open and locked (SettingsLock), or closed for the rewrite to open it.
  InPlaceRewrite(FileSystem& files, Process& process, const SaveTarget& target, FileHandle& handle)
      : files_(files), process_(process), target_(target), handle_(handle) {}

  void Run(std::string_view bytes, bool with_copy) {
    if (handle_.Get() < 0) {
      if (int error = files_.OpenForRewriting(target_.Path, handle_.Receive())) {
        Stop(FileStep::RewriteInPlace, error);
      }
      // Before the hold, so that a signal still ends a run that waits here.
      if (int error = files_.Lock(handle_.Get(), LockWaitMs)) {
        if (!NoLocks(error)) Stop(FileStep::Lock, error);
      }
    }
    // Looked at under the lock: another run may have rewritten it while this one waited.
    FileStatus status;
    if (int error = files_.HandleStatus(handle_.Get(), status))
      Stop(FileStep::RewriteInPlace, error);
    // A writer of the directory may have put another file there since it was looked at.
    if (!SameFile(target_.Status, status)) Stop(PathFileAccessError);
    // It may have got other names since (the handle closes as the stop unwinds).
    RefuseSharedHardLink(files_, FileStep::RewriteInPlace, target_.Path, status);
    SignalHold hold(process_);
    if (with_copy) WriteCopy(bytes);
    Rewrite(bytes, status.Size);
  }

 private:
  // A directory that refuses the copy's name gets the rewrite without one.
  void WriteCopy(std::string_view bytes) {
    FileHandle handle(files_);
    std::string name;
    int error = CreateBeside(files_, process_, target_.Path, name, handle);
    if (error != 0 && NoNewName(error)) return;
    if (error != 0) Stop(FileStep::CreateTemporary, error);
    TemporaryFile copy(files_, name, handle);
    copy.Write(bytes);
    copy.SyncAndClose();
    copy_ = name;
  }

  void Rewrite(std::string_view bytes, std::uint64_t old_size) {
    std::string saved(static_cast<std::size_t>(std::min<std::uint64_t>(old_size, bytes.size())),
                      '\0');
    for (std::size_t have = 0; have < saved.size();) {
      std::size_t got = 0;
      if (int error =
              files_.Read(handle_.Get(), have, saved.data() + have, saved.size() - have, got)) {
        Stop(FileStep::ReadBack, error);
      }
      if (got == 0) {  // cut short since it was looked at: this is its old length
        saved.resize(have);
        old_size = have;
      }
      have += got;
    }

    if (bytes.size() > old_size) {
      if (int error = WriteAll(files_, handle_.Get(), old_size, bytes.substr(old_size))) {
        Restore(FileStep::Write, error, saved, old_size);
      }
    }
    if (int error = WriteAll(files_, handle_.Get(), 0, bytes.substr(0, saved.size()))) {
      Restore(FileStep::Write, error, saved, old_size);
    }
    if (int error = files_.Sync(handle_.Get())) Restore(FileStep::Flush, error, saved, old_size);

    if (bytes.size() < old_size) {
      if (int error = files_.Truncate(handle_.Get(), bytes.size())) Stop(FileStep::Truncate, error);
      if (int error = files_.Sync(handle_.Get())) Stop(FileStep::Flush, error);
    }
    if (int error = handle_.Close()) Stop(FileStep::CloseAfterWriting, error);
    if (!copy_.empty()) files_.Remove(copy_);
  }

  [[noreturn]] void Restore(FileStep step, int error, std::string_view saved,
                            std::uint64_t old_size,
                            SourceLocation where = SourceLocation::current()) {
    int restore_error = WriteAll(files_, handle_.Get(), 0, saved);
    if (restore_error == 0) restore_error = files_.Truncate(handle_.Get(), old_size);
    if (restore_error == 0) restore_error = files_.Sync(handle_.Get());
    Stop(step, error, where, restore_error != 0);
  }

  [[noreturn]] void Stop(FileStep step, int error, SourceLocation where = SourceLocation::current(),
                         bool keep_copy = false) {
    CleanUp(keep_copy);
    FileErrorStop(step, error, where);
  }

  [[noreturn]] void Stop(ErrorNumber number, SourceLocation where = SourceLocation::current()) {
    CleanUp(false);
    ErrorStop(number, where);
  }

  void CleanUp(bool keep_copy) {
    handle_.Close();
    if (!copy_.empty() && !keep_copy) files_.Remove(copy_);
  }

  FileSystem& files_;
  Process& process_;
  const SaveTarget& target_;
  std::string copy_;  // the complete new file beside it; empty: none
  FileHandle& handle_;
};

enum class Route { Renamed, InPlace, InPlaceWithCopy, NameTaken };

// The usual save: the new file is written beside the old one, given its identity and then
// its permission bits, flushed and renamed over it, with the signals held from its creation
// until the directory's flush. Where the new file cannot stand in for the old one, it is
// removed again and the route to take returned, with nothing on disk changed.
// A new file goes into place only where no file of that name has appeared, when
// `keep_new_names`; otherwise (a screen run: the last complete save wins) over it.
Route ReplaceByRename(FileSystem& files, Process& process, const SaveTarget& target,
                      std::string_view bytes, bool keep_new_names) {
  SignalHold hold(process);
  std::string temporary;
  FileHandle handle(files);
  int error = CreateBeside(files, process, target.Path, temporary, handle);
  if (error != 0) {
    // The directory refuses a new name, has no room for one, or is read-only, but the file
    // itself may be written: rewritten in place, with no copy beside it.
    if (target.Exists && NoNewName(error)) return Route::InPlace;
    FileErrorStop(FileStep::CreateTemporary, error);
  }

  TemporaryFile file(files, temporary, handle);
  file.Write(bytes);
  // A file the new one cannot stand in for (another owner, a group, an attribute or a mode
  // this process may not give) keeps its identity by a rewrite in place. The permission bits
  // come last, so the file is private until it is complete.
  if (target.Exists && files.CopyIdentity(target.Path, file.Handle()) != 0) {
    file.Discard();
    return Route::InPlaceWithCopy;
  }
  const unsigned mode =
      target.Exists ? target.Status.Mode : NewFileMode & ~files.CreationMask() & 0777;
  if (int mode_error = files.ChangeMode(file.Handle(), mode)) {
    if (!target.Exists) file.Abandon(FileStep::SetMode, mode_error);
    file.Discard();
    return Route::InPlaceWithCopy;
  }
  file.SyncAndClose();
  if (!target.Exists && keep_new_names) {
    error = files.RenameNoReplace(temporary, target.Path);
    if (error == EEXIST) {
      file.Discard();
      return Route::NameTaken;
    }
  } else {
    error = files.Rename(temporary, target.Path);
  }
  // A sticky directory refuses to replace another's file, and a file mounted on its own
  // cannot be replaced; either may still be written.
  if (error != 0 && target.Exists && (error == EPERM || error == EACCES || error == EBUSY)) {
    file.Discard();
    return Route::InPlaceWithCopy;
  }
  if (error != 0) file.Abandon(FileStep::Rename, error);

  // The new file is in place. Only an I/O error from the directory's flush means that the
  // rename may not be on disk; a directory that cannot be opened (no read right) or flushed
  // (a file system without directory flushes) leaves a save that succeeded.
  const std::string directory = DirectoryPrefix(target.Path);
  FileHandle directory_handle(files);
  if (files.OpenDirectory(directory.empty() ? "." : directory, directory_handle.Receive()) == 0) {
    error = files.Sync(directory_handle.Get());
    directory_handle.Close();
    if (error == EIO) FileErrorStop(FileStep::FlushDirectory, error);
  }
  return Route::Renamed;
}

// A file of that name that this run may replace, or the run stops: error 75 for a directory,
// FIFO or device, or a file without any write bit (read-only even to root, who could rename
// over it); the open's error number when it cannot be written.
void CheckReplaceable(FileSystem& files, const SaveTarget& target) {
  if (target.Status.Kind != FileKind::Regular) ErrorStop(PathFileAccessError);
  if ((target.Status.Mode & 0222) == 0) ErrorStop(PathFileAccessError);
  if (int error = files.CheckWritable(target.Path)) {
    FileErrorStop(FileStep::OpenForWriting, error);
  }
}

// A file with more names than this one (hard links), which a rename would part from them.
bool HasOtherNames(const SaveTarget& target) {
  return target.Exists && target.Status.Links > 1;
}

}  // namespace

void SettingsLock::Take() {
  handle_.Close();
  for (int takes = 1;; ++takes) {
    target_ = FindSaveTarget(files_, process_);
    if (!target_.Exists) return;
    CheckReplaceable(files_, target_);
    if (int error = files_.OpenForRewriting(target_.Path, handle_.Receive())) {
      FileErrorStop(FileStep::RewriteInPlace, error);
    }
    if (int error = files_.Lock(handle_.Get(), LockWaitMs)) {
      handle_.Close();
      if (NoLocks(error)) return;  // nothing to hold: saved as without a lock
      FileErrorStop(FileStep::Lock, error);
    }
    // The name may lead to another file by now: one that a saver renamed in while this one
    // waited, which is the file to update.
    FileStatus locked;
    if (int error = files_.HandleStatus(handle_.Get(), locked)) {
      FileErrorStop(FileStep::RewriteInPlace, error);
    }
    // Opened by its name after the walk. Another saver may have renamed its file in between:
    // walk again, and stop only when the name keeps leading elsewhere.
    if (!SameFile(target_.Status, locked)) {
      if (takes == MaxLockTakes) ErrorStop(PathFileAccessError);
      handle_.Close();
      continue;
    }
    FileStatus named;
    if (int error = files_.LinkStatus(target_.Path, named)) {
      if (error == ENOENT) ErrorStop(PathFileAccessError);
      FileErrorStop(FileStep::Lock, error);
    }
    if (SameFile(named, locked)) {
      target_.Status = locked;
      return;
    }
    if (takes == MaxLockTakes) ErrorStop(PermissionDenied);
    handle_.Close();
  }
}

namespace {

bool Save(const std::string& bytes, FileSystem& files, Process& process, const SaveTarget& target,
          FileHandle& handle, bool keep_new_names) {
  // Such a file is rewritten through all of its names.
  const Route route = HasOtherNames(target)
                          ? Route::InPlaceWithCopy
                          : ReplaceByRename(files, process, target, bytes, keep_new_names);
  if (route == Route::NameTaken) return false;
  if (route != Route::Renamed) {
    InPlaceRewrite(files, process, target, handle).Run(bytes, route == Route::InPlaceWithCopy);
  }
  // Released once the new file is in place.
  if (int error = handle.Close()) FileErrorStop(FileStep::CloseAfterWriting, error);
  return true;
}

}  // namespace

void SaveSettings(const SetupState& state, FileSystem& files, Process& process) {
  const std::string bytes = FormatSettings(state.SettingsLines);
  const SaveTarget target = FindSaveTarget(files, process);
  if (target.Exists) CheckReplaceable(files, target);
  FileHandle handle(files);  // opened and locked by a rewrite in place, for its save only
  Save(bytes, files, process, target, handle, false);
}

bool SaveSettings(const SetupState& state, FileSystem& files, Process& process,
                  SettingsLock& lock) {
  return Save(FormatSettings(state.SettingsLines), files, process, lock.target_, lock.handle_,
              true);
}

}  // namespace zelkora
