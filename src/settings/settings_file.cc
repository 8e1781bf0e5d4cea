// Reading and loading VELTRANE.INI, and the bytes a save writes (settings_save.cc saves).
#include "settings/settings_file.h"

#include <memory>
#include <new>
#include <string>

#include "cells/failure.h"
#include "settings/file_errors.h"
#include "settings/file_system.h"
#include "settings/process.h"
#include "settings/settings_format.h"
#include "settings/settings_links.h"
#include "settings/settings_reader.h"

namespace zelkora {
namespace {

constexpr std::size_t ReadBufferSize = 256 * 1024;

bool NeedsQuotes(std::string_view text) {
  return text.find_first_of(ValueEnds) != std::string_view::npos;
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

// How many times a file that changed while it was read is read again before the run stops.
constexpr int MaxReads = 3;

bool Unchanged(const FileStatus& before, const FileStatus& after) {
  return SameFile(before, after) && after.Size == before.Size &&
         after.ModifiedNs == before.ModifiedNs && after.ChangedNs == before.ChangedNs;
}

// VELTRANE.INI open for reading, read in passes from its start through one buffer. No lock:
// a file that changed while it was read (a rewrite in place by another run) is read again.
class SettingsFileReading {
 public:
  SettingsFileReading(FileSystem& files, Process& process)
      : files_(files), process_(process), handle_(files) {}

  // False when there is no ordinary file of that name.
  bool Open(std::string path = std::string(SettingsFileName)) {
    // No such name, a dangling link or a loop of links: no file.
    FileStatus walked;
    if (ResolveLinks(files_, process_, FileStep::ExistenceTest, path, walked) != 0) return false;
    if (walked.Kind != FileKind::Regular) return false;

    // Never through a link, and only the file the walk found: another may have been put in
    // its place since (a link, another file, a FIFO).
    int error = files_.OpenForReading(path, handle_.Receive());
    if (error != 0) FileErrorStop(FileStep::OpenForReading, error);
    error = files_.HandleStatus(handle_.Get(), status_);
    if (error != 0) FileErrorStop(FileStep::OpenForReading, error);
    if (!SameFile(walked, status_)) ErrorStop(PathFileAccessError);
    RefuseSharedHardLink(files_, FileStep::OpenForReading, path, status_);
    buffer_ = PageAlignedBuffer(ReadBufferSize);
    return true;
  }

  // Reads the file already open (and locked) as `handle`, which stays open.
  void Borrow(int handle) {
    borrowed_ = handle;
    if (int error = files_.HandleStatus(handle, status_)) {
      FileErrorStop(FileStep::OpenForReading, error);
    }
    buffer_ = PageAlignedBuffer(ReadBufferSize);
  }

  std::uint64_t Size() const { return status_.Size; }

  // Runs `read` (which makes its passes) until the file stayed as it was through one run of
  // it: its identity, size and times alike before and after. Error 70 when it changed each
  // of MaxReads times.
  template <typename Read>
  void Steadily(Read&& read) {
    for (int reads = 1;; ++reads) {
      read();
      FileStatus after;
      if (int error = files_.HandleStatus(Handle(), after)) {
        FileErrorStop(FileStep::Read, error);
      }
      if (Unchanged(status_, after)) return;
      if (reads == MaxReads) ErrorStop(PermissionDenied);
      status_ = after;
    }
  }

  // Hands the bytes from the start on to `take`, and each hole of a sparse file to `nuls` as
  // its length, until one of them returns false or the file ends.
  template <typename Take, typename Nuls>
  void Pass(Take&& take, Nuls&& nuls) {
    for (std::uint64_t offset = 0;;) {
      std::uint64_t data = offset;
      if (int error = files_.NextData(Handle(), offset, data)) {
        FileErrorStop(FileStep::Read, error);
      }
      if (data > offset) {
        if (!nuls(data - offset)) break;
        offset = data;
      }
      std::size_t got = 0;
      int error = files_.Read(Handle(), offset, buffer_.get(), ReadBufferSize, got);
      if (error != 0) FileErrorStop(FileStep::Read, error);
      if (got == 0) break;
      offset += got;
      // A run of NULs read (a file of NULs, not holes) is handed on as holes are: its length
      // alone, so that it is scanned once, here.
      const char* const begin = buffer_.get();
      const char* const data_begin = PastNuls(begin, begin + got);
      if (data_begin > begin && !nuls(static_cast<std::uint64_t>(data_begin - begin))) break;
      if (data_begin < begin + got &&
          !take(std::string_view(data_begin, static_cast<std::size_t>(begin + got - data_begin)))) {
        break;
      }
    }
  }

  void Close() {
    if (int error = handle_.Close()) FileErrorStop(FileStep::CloseAfterReading, error);
  }

 private:
  int Handle() const { return borrowed_ >= 0 ? borrowed_ : handle_.Get(); }

  FileSystem& files_;
  Process& process_;
  FileHandle handle_;
  int borrowed_ = -1;  // a handle another owns, read instead of handle_
  FileStatus status_;
  std::unique_ptr<char, AlignedFree> buffer_;
};

// Reads VELTRANE.INI; nullopt when there is no ordinary file of that name.
std::optional<SettingsImage> ReadSettingsFile(FileSystem& files, Process& process) {
  SettingsFileReading file(files, process);
  if (!file.Open()) return std::nullopt;

  // A first pass only finds whether the file holds 33 values, so that a file that does
  // not (one long line of any size, say) stops at the speed of reading, holding nothing.
  std::optional<SettingsImage> values;
  file.Steadily([&] {
    SettingsSizes sizes{};
    for (bool keep_values : {false, true}) {
      SettingsReader reader(file.Size(), keep_values);
      if (keep_values) reader.ReserveExactly(sizes);
      file.Pass([&](std::string_view bytes) { return reader.Feed(bytes); },
                [&](std::uint64_t count) { return reader.FeedNuls(count); });
      values = reader.Finish();
      sizes = reader.Sizes();
      if (!values) break;
    }
  });
  file.Close();
  if (!values) ErrorStop(InputPastEnd);
  return values;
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

bool LoadSettings(SetupState& state, FileSystem& files, Process& process) {
  std::optional<SettingsImage> values = ReadSettingsFile(files, process);
  state.SettingsLines = values ? std::move(*values) : SettingsImage();
  return values.has_value();
}

bool ScanSettingsFile(FileSystem& files, Process& process, const SettingsScan& scan,
                      std::string_view path, int locked) {
  SettingsFileReading file(files, process);
  if (locked >= 0) {
    file.Borrow(locked);
  } else if (!file.Open(std::string(path))) {
    return false;
  }
  file.Steadily([&] {
    scan.Begin();
    file.Pass(scan.Take, scan.TakeNuls);
  });
  file.Close();
  return true;
}

}  // namespace zelkora
