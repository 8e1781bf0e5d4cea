// The Windows file system: UTF-16 paths at the API, handles kept in a small table behind
// the interface's numbers, and every Windows error code translated into an errno value
// here. Windows has no owners, modes or symbolic links in the POSIX sense: the read-only
// attribute stands for a mode without write bits, and a file marked hidden or system is
// read and saved as any other, keeping those marks. The volume and file index name a file
// as device and inode do.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "cells/utf16.h"
#include "platform/backends.h"
#include "platform/windows_error_codes.h"
#include "platform/windows_long_path.h"
#include "settings/file_system.h"

namespace zelkora {
namespace {

constexpr unsigned ReadOnlyMode = 0444;
constexpr unsigned WritableMode = 0666;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a new file takes over from the one it replaces (read-only never gets this
// far): a sysop who hid VELTRANE.INI keeps it hidden.
constexpr DWORD CarriedAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD MaxTransfer = 1u << 30;

// The full path in its \\?\ form, so that no name passes MAX_PATH; the name as given when
// the system cannot make it full.
std::wstring WidePath(const std::string& path) {
  const std::u16string wide = Utf16FromUtf8(path);
  const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
  std::wstring full(GetFullPathNameW(name, 0, nullptr, nullptr), L'\0');
  const DWORD length =
      full.empty() ? 0
                   : GetFullPathNameW(name, static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::wstring(wide.begin(), wide.end());
  const std::u16string extended =
      ExtendedLengthPath({reinterpret_cast<const char16_t*>(full.data()), length});
  return std::wstring(extended.begin(), extended.end());
}

int LastErrno() {
  return ErrnoOfWindowsError(GetLastError());
}

void Fill(const BY_HANDLE_FILE_INFORMATION& info, FileStatus& status) {
  status = FileStatus{};
  const DWORD attributes = info.dwFileAttributes;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.Kind = FileKind::Directory;
  } else {
    status.Kind = FileKind::Regular;
  }
  status.Mode = (attributes & FILE_ATTRIBUTE_READONLY) ? ReadOnlyMode : WritableMode;
  status.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.Device = info.dwVolumeSerialNumber;
  status.Inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.Links = info.nNumberOfLinks;
  // Windows keeps no status change time here: the last write stands for both.
  const std::int64_t written = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  status.ModifiedNs = written * 100;
  status.ChangedNs = written * 100;
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

class WindowsFileSystem : public FileSystem {
 public:
  ~WindowsFileSystem() override {
    for (HANDLE handle : handles_) {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  }

  int Status(const std::string& path, FileStatus& status) override {
    return LinkStatus(path, status);
  }

  // Asking for no access opens a file that another program holds unshared, too.
  int LinkStatus(const std::string& path, FileStatus& status) override {
    HANDLE h = CreateFileW(WidePath(path).c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastErrno();
    BY_HANDLE_FILE_INFORMATION info;
    const bool got = GetFileInformationByHandle(h, &info);
    const int error = got ? 0 : LastErrno();
    CloseHandle(h);
    if (got) Fill(info, status);
    return error;
  }

  int ReadLink(const std::string&, std::string&) override { return EINVAL; }

  // The read-only attribute first; then whether another program holds the file open in a
  // way that keeps us from writing it (a sharing violation).
  int CheckWritable(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
    if (attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastErrno();
    CloseHandle(h);
    return 0;
  }

  // Never through a link of that name: the link itself is opened, and is no file.
  int OpenForReading(const std::string& path, int& handle) override {
    return Open(path, GENERIC_READ, ShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, handle);
  }

  int HandleStatus(int handle, FileStatus& status) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    // A console, pipe or device opened by name is no file.
    if (GetFileType(h) != FILE_TYPE_DISK) {
      status = FileStatus{};
      return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return LastErrno();
    Fill(info, status);
    return 0;
  }

  int Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    OVERLAPPED at = At(offset);
    DWORD length = 0;
    if (!ReadFile(h, buffer, static_cast<DWORD>(std::min<std::size_t>(size, MaxTransfer)), &length,
                  &at)) {
      if (GetLastError() != ERROR_HANDLE_EOF) return LastErrno();
      length = 0;
    }
    got = length;
    return 0;
  }

  // Sparse files read as the NULs they hold.
  int NextData(int handle, std::uint64_t offset, std::uint64_t& data) override {
    if (Get(handle) == INVALID_HANDLE_VALUE) return EBADF;
    data = offset;
    return 0;
  }

  // No permission bits to give: the new file is plain and writable.
  int CreateNew(const std::string& path, unsigned, int& handle) override {
    return Open(path, GENERIC_WRITE, 0, CREATE_NEW, 0, handle);
  }
  unsigned CreationMask() override { return 0; }

  // Not through a link of that name; shared for reading only, so that a program writing
  // the file meanwhile is a sharing violation.
  int OpenForRewriting(const std::string& path, int& handle) override {
    return Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                FILE_FLAG_OPEN_REPARSE_POINT, handle);
  }

  int Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
            std::size_t& written) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    OVERLAPPED at = At(offset);
    DWORD length = 0;
    if (!WriteFile(h, data, static_cast<DWORD>(std::min<std::size_t>(size, MaxTransfer)), &length,
                   &at)) {
      return LastErrno();
    }
    written = length;
    return 0;
  }

  int Truncate(int handle, std::uint64_t size) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) ? 0 : LastErrno();
  }

  // Windows keeps no owner or mode here: the attributes carry over. The ACL stays the one the
  // new file inherits from the directory, and alternate data streams are not copied.
  int CopyIdentity(const std::string& from, int handle) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    DWORD attributes = GetFileAttributesW(WidePath(from).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return LastErrno();
    const DWORD wanted =
        (basic.FileAttributes & ~CarriedAttributes) | (attributes & CarriedAttributes);
    if (wanted == basic.FileAttributes) return 0;
    basic.FileAttributes = wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
    return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) ? 0 : LastErrno();
  }

  int ChangeMode(int, unsigned) override { return 0; }

  // No lock: the sharing modes already keep a second writer out (a sharing violation,
  // "Permission denied"), and a reader shares the file with a writer. Reported as a file
  // system without locks, so that no handle is held open where a rename must replace it.
  int Lock(int, int) override { return EOPNOTSUPP; }

  int Sync(int handle) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    return FlushFileBuffers(h) ? 0 : LastErrno();
  }

  int Close(int handle) override {
    HANDLE h = Get(handle);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    handles_[static_cast<std::size_t>(handle)] = INVALID_HANDLE_VALUE;
    return CloseHandle(h) ? 0 : LastErrno();
  }

  // The replace itself is durable with WRITE_THROUGH. Access denied has two causes that
  // need different reports: the file is write-protected (75), or another program holds it
  // open (70), which opening it with no sharing tells. A file in use must stay as it is,
  // so that is ETXTBSY, which stops the save, not EBUSY, which would rewrite it in place.
  int Rename(const std::string& from, const std::string& to) override {
    const std::wstring target = WidePath(to);
    if (MoveFileExW(WidePath(from).c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return ETXTBSY;
    if (error != ERROR_ACCESS_DENIED) return ErrnoOfWindowsError(error);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      return EACCES;
    }
    HANDLE probe = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      return EACCES;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? ETXTBSY : EACCES;
  }

  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return EEXIST;
    return ErrnoOfWindowsError(error);
  }

  int Remove(const std::string& path) override {
    return DeleteFileW(WidePath(path).c_str()) ? 0 : LastErrno();
  }

  // A directory cannot be flushed through a handle (access denied); MOVEFILE_WRITE_THROUGH
  // made the rename durable already.
  int OpenDirectory(const std::string&, int&) override { return ENOTSUP; }

 private:
  int Open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
           int& handle) {
    HANDLE h = CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastErrno();
    for (std::size_t i = 0; i < handles_.size(); ++i) {
      if (handles_[i] == INVALID_HANDLE_VALUE) {
        handles_[i] = h;
        handle = static_cast<int>(i);
        return 0;
      }
    }
    handles_.push_back(h);
    handle = static_cast<int>(handles_.size() - 1);
    return 0;
  }

  HANDLE Get(int handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) {
      return INVALID_HANDLE_VALUE;
    }
    return handles_[static_cast<std::size_t>(handle)];
  }

  std::vector<HANDLE> handles_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() {
  return std::make_unique<WindowsFileSystem>();
}

}  // namespace zelkora
