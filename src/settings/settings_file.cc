#include "settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cells/failure.h"
#include "settings/file_errors.h"
#include "settings/file_system.h"
#include "settings/settings_format.h"
#include "settings/settings_reader.h"

namespace zelkora {
namespace {

constexpr std::size_t ReadBufferSize = 256 * 1024;
constexpr std::size_t WriteChunkSize = 1024 * 1024;
constexpr int MaxLinkHops = 40;  // as the kernel allows before ELOOP
constexpr int TemporaryNameTries = 100;
// How long loading and an in-place rewrite wait for another program's lock on the file.
constexpr int LockWaitMs = 10 * 1000;
// The new file and the copy beside an in-place rewrite: nobody else's until complete.
constexpr unsigned PrivateMode = 0600;
constexpr unsigned NewFileMode = 0666;

bool NeedsQuotes(std::string_view text) {
  return text.find_first_of(ValueEnds) != std::string_view::npos;
}

// "dir/" for "dir/name", "" for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Aligned to the usual page size, so that reads of a large file fill whole pages.
constexpr std::size_t ReadBufferAlignment = 4096;

struct AlignedFree {
  void operator()(char* p) const { ::operator delete (p, std::align_val_t{ReadBufferAlignment}); }
};

std::unique_ptr<char, AlignedFree> PageAlignedBuffer(std::size_t size) {
  // Throws std::bad_alloc, as every other allocation does.
  return std::unique_ptr<char, AlignedFree>(
      static_cast<char*>(::operator new (size, std::align_val_t{ReadBufferAlignment})));
}

// `name` after the resolved directory `directory` ("" for the current one).
std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// The directory above a resolved path (one without links), by its names alone.
std::string ParentOf(const std::string& directory) {
  if (directory.empty()) return "..";
  if (directory == "/") return directory;
  std::size_t slash = directory.rfind('/');
  std::string last = slash == std::string::npos ? directory : directory.substr(slash + 1);
  if (last == "..") return directory + "/..";
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : directory.substr(0, slash);
}

// Resolves `path` one name at a time, as the kernel's lookup does, reading each symbolic link
// itself so that the protected-links rule holds at every link whatever the system's own
// setting: in a sticky directory that anyone may write, a link is followed only when it
// belongs to this process's user or to the directory's owner. Another user's link planted
// there stops the run with error 75 before anything is opened, created or written. Returns 0
// with `path` naming the file reached (no link on the way) and `status` its lstat; ENOENT
// with `path` where the missing file would be; ENOTDIR or ELOOP when the names lead nowhere.
// Any other failure stops the run with the error number of `step`.
int ResolveLinks(FileSystem& files, FileStep step, std::string& path, FileStatus& status) {
  auto stop = [&](int error) { ErrorStop(FileErrorNumber(step, error)); };
  std::vector<std::string> rest;  // the names still to walk, the next one last
  auto push = [&](std::string_view names) {
    std::vector<std::string> split;
    for (std::size_t start = 0; start <= names.size();) {
      std::size_t end = std::min(names.find('/', start), names.size());
      split.emplace_back(names.substr(start, end - start));
      start = end + 1;
    }
    rest.insert(rest.end(), split.rbegin(), split.rend());
  };
  std::string resolved = path.starts_with('/') ? "/" : "";
  push(path);
  for (int hops = 0; !rest.empty();) {
    std::string name = std::move(rest.back());
    rest.pop_back();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      resolved = ParentOf(resolved);
      continue;
    }
    std::string candidate = Joined(resolved, name);
    int error = files.LinkStatus(candidate, status);
    if (error == ENOENT) {
      for (; !rest.empty(); rest.pop_back()) {
        if (!rest.back().empty()) candidate = Joined(candidate, rest.back());
      }
      path = candidate;
      return ENOENT;
    }
    if (error == ENOTDIR) return error;
    if (error != 0) stop(error);
    if (status.Kind == FileKind::SymbolicLink) {
      if (++hops > MaxLinkHops) return ELOOP;
      FileStatus directory;
      error = files.Status(resolved.empty() ? "." : resolved, directory);
      if (error != 0) stop(error);
      const bool shared = (directory.Mode & 01002) == 01002;  // sticky, writable by anyone
      if (shared && status.Owner != files.EffectiveUser() && status.Owner != directory.Owner) {
        ErrorStop(PathFileAccessError);
      }
      std::string link;
      error = files.ReadLink(candidate, link);
      if (error != 0) stop(error);
      // An absolute link starts again at the root (assign: `= "/"` trips GCC bug 105329).
      if (link.starts_with('/')) resolved.assign(1, '/');
      push(link);
      continue;
    }
    if (!rest.empty() && status.Kind != FileKind::Directory) return ENOTDIR;
    resolved = std::move(candidate);
  }
  path = resolved.empty() ? "." : resolved;
  return 0;
}

// Only these mean a file system without locks; the file is then used without one.
bool NoLocks(int error) {
  return error == ENOLCK || error == EOPNOTSUPP;
}

// VELTRANE.INI open for reading (under its shared lock), read in passes from its start
// through one buffer.
class SettingsFileReading {
 public:
  explicit SettingsFileReading(FileSystem& files) : files_(files), handle_(files) {}

  // False when there is no ordinary file of that name.
  bool Open() {
    std::string path(SettingsFileName);
    // No such name, a dangling link or a loop of links: no file.
    if (ResolveLinks(files_, FileStep::ExistenceTest, path, status_) != 0) return false;
    if (status_.Kind != FileKind::Regular) return false;

    int error = files_.OpenForReading(path, handle_.Receive());
    if (error != 0) ErrorStop(FileErrorNumber(FileStep::OpenForReading, error));
    // The name may have changed into a FIFO or device since the test: such is no file.
    error = files_.HandleStatus(handle_.Get(), status_);
    if (error != 0) ErrorStop(FileErrorNumber(FileStep::OpenForReading, error));
    if (status_.Kind != FileKind::Regular) return false;
    // A shared lock, so that an in-place rewrite by another run is read whole or not at all.
    error = files_.Lock(handle_.Get(), LockKind::Shared, LockWaitMs);
    if (error != 0 && !NoLocks(error)) ErrorStop(FileErrorNumber(FileStep::LockForReading, error));
    buffer_ = PageAlignedBuffer(ReadBufferSize);
    return true;
  }

  std::uint64_t Size() const { return status_.Size; }

  // Hands the bytes from the start on to `take` until it returns false or the file ends.
  template <typename Take>
  void Pass(Take&& take) {
    for (std::uint64_t offset = 0;;) {
      std::size_t got = 0;
      int error = files_.Read(handle_.Get(), offset, buffer_.get(), ReadBufferSize, got);
      if (error != 0) ErrorStop(FileErrorNumber(FileStep::Read, error));
      offset += got;
      if (got == 0 || !take(std::string_view(buffer_.get(), got))) break;
    }
  }

  void Close() {
    if (int error = handle_.Close()) ErrorStop(FileErrorNumber(FileStep::CloseAfterReading, error));
  }

 private:
  FileSystem& files_;
  FileHandle handle_;
  FileStatus status_;
  std::unique_ptr<char, AlignedFree> buffer_;
};

// Reads VELTRANE.INI; nullopt when there is no ordinary file of that name.
std::optional<SettingsImage> ReadSettingsFile(FileSystem& files) {
  SettingsFileReading file(files);
  if (!file.Open()) return std::nullopt;

  // A first pass only finds whether the file holds 33 values, so that a file that does
  // not (one long line of any size, say) stops at the speed of reading, holding nothing.
  std::optional<SettingsImage> values;
  SettingsSizes sizes{};
  for (bool keep_values : {false, true}) {
    SettingsReader reader(file.Size(), keep_values);
    if (keep_values) reader.ReserveExactly(sizes);
    file.Pass([&](std::string_view bytes) { return reader.Feed(bytes); });
    values = reader.Finish();
    sizes = reader.Sizes();
    if (!values) break;
  }
  file.Close();
  if (!values) ErrorStop(InputPastEnd);
  return values;
}

// The file that saving replaces: VELTRANE.INI, or where its symbolic links lead.
struct SaveTarget {
  std::string Path;
  bool Exists = false;
  FileStatus Status;
};

SaveTarget FindSaveTarget(FileSystem& files) {
  SaveTarget target;
  target.Path = std::string(SettingsFileName);
  int error = ResolveLinks(files, FileStep::FindTarget, target.Path, target.Status);
  if (error == ENOENT) return target;  // a dangling link gets its file created
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::FindTarget, error));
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

// Creates "<target>.<pid>-<n>.tmp" beside the target, readable and writable by this process
// alone; 0 or the errno of the last try.
int CreateBeside(FileSystem& files, const std::string& target, std::string& name,
                 FileHandle& handle) {
  int error = EEXIST;
  for (int n = 0; n < TemporaryNameTries && error == EEXIST; ++n) {
    name = target + "." + std::to_string(files.ProcessId()) + "-" + std::to_string(n) + ".tmp";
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
    ErrorStop(FileErrorNumber(step, error), where);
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
  InPlaceRewrite(FileSystem& files, const SaveTarget& target)
      : files_(files), target_(target), handle_(files) {}

  void Run(std::string_view bytes, bool with_copy) {
    if (int error = files_.OpenForRewriting(target_.Path, handle_.Receive())) {
      Stop(FileStep::RewriteInPlace, error);
    }
    // Before the hold, so that a signal still ends a run that waits here.
    if (int error = files_.Lock(handle_.Get(), LockKind::Exclusive, LockWaitMs)) {
      if (!NoLocks(error)) Stop(FileStep::Lock, error);
    }
    // Looked at under the lock: another run may have rewritten it while this one waited.
    FileStatus status;
    if (int error = files_.HandleStatus(handle_.Get(), status))
      Stop(FileStep::RewriteInPlace, error);
    // A writer of the directory may have put another file there since it was looked at.
    if (status.Kind != FileKind::Regular || status.Device != target_.Status.Device ||
        status.Inode != target_.Status.Inode) {
      Stop(PathFileAccessError);
    }
    SignalHold hold(files_);
    if (with_copy) WriteCopy(bytes);
    Rewrite(bytes, status.Size);
  }

 private:
  // A directory that refuses the copy's name gets the rewrite without one.
  void WriteCopy(std::string_view bytes) {
    FileHandle handle(files_);
    std::string name;
    int error = CreateBeside(files_, target_.Path, name, handle);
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
    Stop(FileErrorNumber(step, error), where, restore_error != 0);
  }

  [[noreturn]] void Stop(FileStep step, int error,
                         SourceLocation where = SourceLocation::current()) {
    Stop(FileErrorNumber(step, error), where);
  }

  [[noreturn]] void Stop(ErrorNumber number, SourceLocation where = SourceLocation::current(),
                         bool keep_copy = false) {
    handle_.Close();
    if (!copy_.empty() && !keep_copy) files_.Remove(copy_);
    ErrorStop(number, where);
  }

  FileSystem& files_;
  const SaveTarget& target_;
  std::string copy_;  // the complete new file beside it; empty: none
  FileHandle handle_;
};

enum class Route { Renamed, InPlace, InPlaceWithCopy };

// The usual save: the new file is written beside the old one, given its identity and then
// its permission bits, flushed and renamed over it, with the signals held from its creation
// until the directory's flush. Where the new file cannot stand in for the old one, it is
// removed again and the route to take returned, with nothing on disk changed.
Route ReplaceByRename(FileSystem& files, const SaveTarget& target, std::string_view bytes) {
  SignalHold hold(files);
  std::string temporary;
  FileHandle handle(files);
  int error = CreateBeside(files, target.Path, temporary, handle);
  if (error != 0) {
    // The directory refuses a new name, has no room for one, or is read-only, but the file
    // itself may be written: rewritten in place, with no copy beside it.
    if (target.Exists && NoNewName(error)) return Route::InPlace;
    ErrorStop(FileErrorNumber(FileStep::CreateTemporary, error));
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
  error = files.Rename(temporary, target.Path);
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
    if (error == EIO) ErrorStop(FileErrorNumber(FileStep::FlushDirectory, error));
  }
  return Route::Renamed;
}

}  // namespace

bool CanBeWritten(std::string_view text) {
  if (text.find(EndOfData) != std::string_view::npos) return false;
  return !(NeedsQuotes(text) && text.find(Quote) != std::string_view::npos);
}

std::optional<SettingsImage> ReadSettingsValues(std::string_view data) {
  SettingsReader reader(data.size());
  reader.Feed(data);
  return reader.Finish();
}

std::string FormatSettings(const SettingsImage& lines) {
  std::size_t size = 0;
  for (int n = 1; n <= SettingsLineCount; ++n) size += lines[n].size() + 4;
  std::string bytes;
  bytes.reserve(size);
  for (int n = 1; n <= SettingsLineCount; ++n) {
    const std::string& text = lines[n];
    // No prompt, no reading and no command tail makes such a line; were one to reach here,
    // a file that reads back as something else is not written.
    if (!CanBeWritten(text)) ErrorStop(IllegalFunctionCall);
    if (NeedsQuotes(text)) {
      bytes += Quote;
      bytes += text;
      bytes += Quote;
    } else {
      if (StartsWithQuote(text)) bytes += Tab;  // so that it does not read as quoted
      bytes += text;
    }
    bytes += LineEnd;
  }
  return bytes;
}

bool LoadSettings(SetupState& state, FileSystem& files) {
  std::optional<SettingsImage> values = ReadSettingsFile(files);
  state.SettingsLines = values ? std::move(*values) : SettingsImage();
  return values.has_value();
}

bool ScanSettingsFile(FileSystem& files, const std::function<bool(std::string_view)>& take) {
  SettingsFileReading file(files);
  if (!file.Open()) return false;
  file.Pass(take);
  file.Close();
  return true;
}

void SaveSettings(const SetupState& state, FileSystem& files) {
  const std::string bytes = FormatSettings(state.SettingsLines);
  const SaveTarget target = FindSaveTarget(files);
  if (target.Exists) {
    // A directory, FIFO or device of that name is never replaced.
    if (target.Status.Kind != FileKind::Regular) ErrorStop(PathFileAccessError);
    // Without any write bit the file is read-only, even to root, who could rename over it.
    if ((target.Status.Mode & 0222) == 0) ErrorStop(PathFileAccessError);
    if (int error = files.CheckWritable(target.Path)) {
      ErrorStop(FileErrorNumber(FileStep::OpenForWriting, error));
    }
  }
  // A file with more names than this one (hard links) is rewritten through all of them.
  Route route = target.Exists && target.Status.Links > 1 ? Route::InPlaceWithCopy
                                                         : ReplaceByRename(files, target, bytes);
  if (route != Route::Renamed) {
    InPlaceRewrite(files, target).Run(bytes, route == Route::InPlaceWithCopy);
  }
}

}  // namespace zelkora
