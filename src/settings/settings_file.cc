#include "settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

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

// Reads VELTRANE.INI; nullopt when there is no ordinary file of that name.
std::optional<SettingsImage> ReadSettingsFile(FileSystem& files) {
  const std::string name(SettingsFileName);
  FileStatus status;
  int error = files.Status(name, status);
  // No such name, a dangling link or a loop of links: no file.
  if (error == ENOENT || error == ENOTDIR || error == ELOOP) return std::nullopt;
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::ExistenceTest, error));
  if (status.Kind != FileKind::Regular) return std::nullopt;

  FileHandle handle(files);
  error = files.OpenForReading(name, handle.Receive());
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::OpenForReading, error));
  // The name may have changed into a FIFO or device since the test: such is no file.
  error = files.HandleStatus(handle.Get(), status);
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::OpenForReading, error));
  if (status.Kind != FileKind::Regular) return std::nullopt;

  // A first pass only finds whether the file holds 33 values, so that a file that does
  // not (one long line of any size, say) stops at the speed of reading, holding nothing.
  auto buffer = PageAlignedBuffer(ReadBufferSize);
  std::optional<SettingsImage> values;
  SettingsSizes sizes{};
  for (bool keep_values : {false, true}) {
    SettingsReader reader(status.Size, keep_values);
    if (keep_values) reader.ReserveExactly(sizes);
    for (std::uint64_t offset = 0;;) {
      std::size_t got = 0;
      error = files.Read(handle.Get(), offset, buffer.get(), ReadBufferSize, got);
      if (error != 0) ErrorStop(FileErrorNumber(FileStep::Read, error));
      offset += got;
      if (got == 0 || !reader.Feed(std::string_view(buffer.get(), got))) break;
    }
    values = reader.Finish();
    sizes = reader.Sizes();
    if (!values) break;
  }
  error = handle.Close();
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::CloseAfterReading, error));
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
  for (int hops = 0;; ++hops) {
    int error = files.LinkStatus(target.Path, target.Status);
    if (error == ENOENT) return target;  // a dangling link gets its file created
    if (error != 0) ErrorStop(FileErrorNumber(FileStep::FindTarget, error));
    if (target.Status.Kind != FileKind::SymbolicLink) {
      target.Exists = true;
      return target;
    }
    if (hops == MaxLinkHops) ErrorStop(FileErrorNumber(FileStep::FindTarget, ELOOP));
    std::string link;
    error = files.ReadLink(target.Path, link);
    if (error != 0) ErrorStop(FileErrorNumber(FileStep::FindTarget, error));
    target.Path = link.starts_with('/') ? link : DirectoryPrefix(target.Path) + link;
  }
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

// The new file beside the old one; a failure closes and removes it.
class TemporaryFile {
 public:
  TemporaryFile(FileSystem& files, std::string path, FileHandle& handle)
      : files_(files), path_(std::move(path)), handle_(handle) {}

  [[noreturn]] void Abandon(FileStep step, int error,
                            SourceLocation where = SourceLocation::current()) {
    handle_.Close();
    files_.Remove(path_);
    ErrorStop(FileErrorNumber(step, error), where);
  }

  void WriteSyncAndClose(std::string_view bytes) {
    if (int error = WriteAll(files_, handle_.Get(), 0, bytes)) Abandon(FileStep::Write, error);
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
//   1. read back the bytes about to be overwritten (the first min(old, new) bytes);
//   2. where the new content is longer, write its tail past the old end first, so that a
//      full disk is met while the old 33 values are whole (reading ignores what follows);
//   3. overwrite the start;  4. flush;
//   5. where the new content is shorter, cut the file to it;  6. flush again.
// A failure before the first flush has succeeded puts the saved bytes back and cuts the file
// to its old length; after that flush the file already reads as the new values, so a failure
// only stops. `copy` is the complete new file beside it (empty: none), removed at the end but
// kept when a failed restore may have left a mix of old and new bytes.
class InPlaceRewrite {
 public:
  InPlaceRewrite(FileSystem& files, const SaveTarget& target, std::string copy)
      : files_(files), target_(target), copy_(std::move(copy)), handle_(files) {}

  void Run(std::string_view bytes) {
    if (int error = files_.OpenForRewriting(target_.Path, handle_.Receive())) {
      Stop(FileStep::RewriteInPlace, error);
    }
    FileStatus status;
    if (int error = files_.HandleStatus(handle_.Get(), status))
      Stop(FileStep::RewriteInPlace, error);
    // A writer of the directory may have put another file there since it was looked at.
    if (status.Kind != FileKind::Regular || status.Device != target_.Status.Device ||
        status.Inode != target_.Status.Inode) {
      Stop(PathFileAccessError);
    }

    std::uint64_t old_size = status.Size;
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

 private:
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
  std::string copy_;
  FileHandle handle_;
};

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

void LoadSettings(SetupState& state, FileSystem& files) {
  std::optional<SettingsImage> values = ReadSettingsFile(files);
  state.SettingsLines = values ? std::move(*values) : SettingsImage();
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

  const std::string directory = DirectoryPrefix(target.Path);
  const std::string base = target.Path.substr(directory.size());
  std::string temporary;
  FileHandle handle(files);
  int error = EEXIST;
  for (int n = 0; n < TemporaryNameTries && error == EEXIST; ++n) {
    temporary = directory + base + "." + std::to_string(files.ProcessId()) + "-" +
                std::to_string(n) + ".tmp";
    error = files.CreateNew(temporary, 0666, handle.Receive());
  }
  if (error != 0) {
    // The directory refuses a new name, or has no room for one, but the file itself may be
    // written: rewritten in place, with no copy beside it.
    const bool refused = error == EACCES || error == EPERM;
#ifdef EDQUOT  // not on Windows
    const bool no_room = error == ENOSPC || error == EDQUOT;
#else
    const bool no_room = error == ENOSPC;
#endif
    if (target.Exists && (refused || no_room)) {
      InPlaceRewrite(files, target, std::string()).Run(bytes);
      return;
    }
    ErrorStop(FileErrorNumber(FileStep::CreateTemporary, error));
  }

  TemporaryFile file(files, temporary, handle);
  // A file the new one cannot stand in for (another owner, a group or an attribute this
  // process may not give, more names than this one) keeps its identity by a rewrite in place.
  bool in_place = false;
  if (target.Exists) {
    in_place = files.CopyIdentity(target.Path, file.Handle()) != 0 || target.Status.Links > 1;
  }
  file.WriteSyncAndClose(bytes);
  if (!in_place) {
    error = files.Rename(temporary, target.Path);
    // A sticky directory refuses to replace another's file, and a file mounted on its own
    // cannot be replaced; either may still be written.
    if (error != 0 && !(target.Exists && (error == EPERM || error == EACCES || error == EBUSY))) {
      file.Abandon(FileStep::Rename, error);
    }
    in_place = error != 0;
  }
  if (in_place) {
    // The complete new file stays beside the old one until the old one is rewritten.
    InPlaceRewrite(files, target, temporary).Run(bytes);
    return;
  }

  // The new file is in place. Only an I/O error from the directory's flush means that the
  // rename may not be on disk; a directory that cannot be opened (no read right) or flushed
  // (a file system without directory flushes) leaves a save that succeeded.
  FileHandle directory_handle(files);
  if (files.OpenDirectory(directory.empty() ? "." : directory, directory_handle.Receive()) == 0) {
    error = files.Sync(directory_handle.Get());
    directory_handle.Close();
    if (error == EIO) ErrorStop(FileErrorNumber(FileStep::FlushDirectory, error));
  }
}

}  // namespace zelkora
