#include "setup/settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

#include "console/failure.h"
#include "setup/file_errors.h"
#include "setup/file_system.h"
#include "setup/settings_reader.h"

namespace zelkora {
namespace {

constexpr std::size_t ReadBufferSize = 256 * 1024;
constexpr std::size_t WriteChunkSize = 1024 * 1024;
constexpr int MaxLinkHops = 40;  // as the kernel allows before ELOOP
constexpr int TemporaryNameTries = 100;

bool NeedsQuotes(std::string_view text) {
  return text.find_first_of(",\r\n") != std::string_view::npos;
}

bool StartsWithQuote(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos && text[first] == '"';
}

// "dir/" for "dir/name", "" for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct AlignedFree {
  void operator()(char* p) const { std::free(p); }
};

std::unique_ptr<char, AlignedFree> PageAlignedBuffer(std::size_t size) {
  long page = ::sysconf(_SC_PAGESIZE);
  std::size_t alignment = page > 0 ? static_cast<std::size_t>(page) : 4096;
  char* buffer = static_cast<char*>(std::aligned_alloc(alignment, size));
  if (buffer == nullptr) throw std::bad_alloc();
  return std::unique_ptr<char, AlignedFree>(buffer);
}

// Reads VELTRANE.INI; nullopt when there is no ordinary file of that name.
std::optional<SettingsValues> ReadSettingsFile(FileSystem& files) {
  const std::string name(SettingsFileName);
  FileStatus status;
  int error = files.Status(name, status);
  // No such name, a dangling link or a loop of links: no file.
  if (error == ENOENT || error == ENOTDIR || error == ELOOP) return std::nullopt;
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::ExistenceTest, error));
  if (status.Kind != FileKind::Regular) return std::nullopt;

  int handle = -1;
  error = files.OpenForReading(name, handle);
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::OpenForReading, error));
  // The name may have changed into a FIFO or device since the test: such is no file.
  error = files.HandleStatus(handle, status);
  if (error != 0 || status.Kind != FileKind::Regular) {
    files.Close(handle);
    if (error != 0) ErrorStop(FileErrorNumber(FileStep::OpenForReading, error));
    return std::nullopt;
  }

  // A first pass only finds whether the file holds 33 values, so that a file that does
  // not (one long line of any size, say) stops at the speed of reading, holding nothing.
  auto buffer = PageAlignedBuffer(ReadBufferSize);
  std::optional<SettingsValues> values;
  SettingsSizes sizes{};
  for (bool keep_values : {false, true}) {
    SettingsReader reader(status.Size, keep_values);
    if (keep_values) reader.ReserveExactly(sizes);
    for (std::uint64_t offset = 0;;) {
      std::size_t got = 0;
      error = files.Read(handle, offset, buffer.get(), ReadBufferSize, got);
      if (error != 0) {
        files.Close(handle);
        ErrorStop(FileErrorNumber(FileStep::Read, error));
      }
      offset += got;
      if (got == 0 || !reader.Feed(std::string_view(buffer.get(), got))) break;
    }
    values = reader.Finish();
    sizes = reader.Sizes();
    if (!values) break;
  }
  error = files.Close(handle);
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::CloseAfterReading, error));
  if (!values) ErrorStop(62);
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

// A file being written; a failure closes it and removes it when it is the new file.
class OutputFile {
 public:
  OutputFile(FileSystem& files, std::string path, int handle, bool temporary)
      : files_(files), path_(std::move(path)), handle_(handle), temporary_(temporary) {}

  [[noreturn]] void Abandon(FileStep step, int error,
                            SourceLocation where = SourceLocation::current()) {
    if (handle_ >= 0) files_.Close(handle_);
    handle_ = -1;
    if (temporary_) files_.Remove(path_);
    ErrorStop(FileErrorNumber(step, error), where);
  }

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t written = 0;
      int error =
          files_.Write(handle_, bytes.data(), std::min(bytes.size(), WriteChunkSize), written);
      if (error != 0) Abandon(FileStep::Write, error);
      if (written == 0) Abandon(FileStep::Write, ENOSPC);  // the disk took nothing
      bytes.remove_prefix(written);
    }
  }

  void SyncAndClose() {
    if (int error = files_.Sync(handle_)) Abandon(FileStep::Flush, error);
    int error = files_.Close(handle_);
    handle_ = -1;
    if (error != 0) Abandon(FileStep::CloseAfterWriting, error);
  }

  int Handle() const { return handle_; }

 private:
  FileSystem& files_;
  std::string path_;
  int handle_;
  bool temporary_;
};

void RewriteInPlace(FileSystem& files, const std::string& path, std::string_view bytes) {
  int handle = -1;
  if (int error = files.OpenForRewriting(path, handle)) {
    ErrorStop(FileErrorNumber(FileStep::RewriteInPlace, error));
  }
  OutputFile file(files, path, handle, false);
  file.WriteAll(bytes);
  file.SyncAndClose();
}

}  // namespace

bool CanBeWritten(std::string_view text) {
  if (text.find('\x1a') != std::string_view::npos) return false;
  return !(NeedsQuotes(text) && text.find('"') != std::string_view::npos);
}

std::optional<std::array<std::string, SettingsLineCount>> ReadSettingsValues(
    std::string_view data) {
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
    assert(CanBeWritten(text) && "no prompt, no reading and no command tail makes such a line");
    if (NeedsQuotes(text)) {
      bytes += '"';
      bytes += text;
      bytes += '"';
    } else {
      if (StartsWithQuote(text)) bytes += '\t';  // so that it does not read as quoted
      bytes += text;
    }
    bytes += "\r\n";
  }
  return bytes;
}

void LoadSettings(SetupState& state, FileSystem& files) {
  std::optional<SettingsValues> values = ReadSettingsFile(files);
  for (int n = 1; n <= SettingsLineCount; ++n) {
    state.SettingsLines[n] = values ? std::move((*values)[n - 1]) : std::string();
  }
}

void SaveSettings(const SetupState& state, FileSystem& files) {
  const std::string bytes = FormatSettings(state.SettingsLines);
  const SaveTarget target = FindSaveTarget(files);
  if (target.Exists) {
    // A directory, FIFO or device of that name is never replaced.
    if (target.Status.Kind != FileKind::Regular) ErrorStop(75);
    // Without any write bit the file is read-only, even to root, who could rename over it.
    if ((target.Status.Mode & 0222) == 0) ErrorStop(75);
    if (int error = files.CheckWritable(target.Path)) {
      ErrorStop(FileErrorNumber(FileStep::OpenForWriting, error));
    }
  }

  const std::string directory = DirectoryPrefix(target.Path);
  const std::string base = target.Path.substr(directory.size());
  std::string temporary;
  int handle = -1;
  int error = EEXIST;
  for (int n = 0; n < TemporaryNameTries && error == EEXIST; ++n) {
    temporary = directory + base + "." + std::to_string(files.ProcessId()) + "-" +
                std::to_string(n) + ".tmp";
    error = files.CreateNew(temporary, 0666, handle);
  }
  if (error == EACCES && target.Exists) {
    // The directory takes no new file, but the file itself may be written.
    RewriteInPlace(files, target.Path, bytes);
    return;
  }
  if (error != 0) ErrorStop(FileErrorNumber(FileStep::CreateTemporary, error));

  OutputFile file(files, temporary, handle, true);
  if (target.Exists) {
    // Owner first: changing it clears set-id bits. Only root may give a file away.
    error = files.SetOwner(handle, target.Status.Owner, target.Status.Group);
    if (error != 0 && error != EPERM) file.Abandon(FileStep::CopyPermissions, error);
    error = files.SetMode(handle, target.Status.Mode);
    if (error != 0) file.Abandon(FileStep::CopyPermissions, error);
  }
  file.WriteAll(bytes);
  file.SyncAndClose();
  if (int rename_error = files.Rename(temporary, target.Path)) {
    file.Abandon(FileStep::Rename, rename_error);
  }
  // The new file is in place. Only an I/O error from the directory's flush means that the
  // rename may not be on disk; a directory that cannot be opened (no read right) or flushed
  // (a file system without directory flushes) leaves a save that succeeded.
  int directory_handle = -1;
  if (files.OpenDirectory(directory.empty() ? "." : directory, directory_handle) == 0) {
    error = files.Sync(directory_handle);
    files.Close(directory_handle);
    if (error == EIO) ErrorStop(FileErrorNumber(FileStep::FlushDirectory, error));
  }
}

}  // namespace zelkora
