// Reading and loading VELTRANE.INI, and the bytes a save writes (settings_save.cc saves).
#include "settings/settings_file.h"

#include <memory>
#include <new>
#include <string>

#include "cells/failure.h"
#include "settings/file_errors.h"
#include "settings/file_system.h"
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

// VELTRANE.INI open for reading (under its shared lock), read in passes from its start
// through one buffer.
class SettingsFileReading {
 public:
  explicit SettingsFileReading(FileSystem& files) : files_(files), handle_(files) {}

  // False when there is no ordinary file of that name.
  bool Open(std::string path = std::string(SettingsFileName)) {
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

bool ScanSettingsFile(FileSystem& files, std::string_view path,
                      const std::function<bool(std::string_view)>& take) {
  SettingsFileReading file(files);
  if (!file.Open(std::string(path))) return false;
  file.Pass(take);
  file.Close();
  return true;
}

}  // namespace zelkora
