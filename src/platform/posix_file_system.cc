/*
 * Puts the program's file operations on POSIX calls: an operation that can fail returns 0 or the
 * errno value and hands its result over through a reference. Opens yield a plain descriptor, which
 * the caller passes to the handle operations and finally to Close; no state is kept between calls.
 * Reads and writes name their offset, so the descriptor's own position never matters, even after
 * NextData has moved it. CopyIdentity gives a new file the owner, group and extended attributes of
 * an old one, while ChangeMode sets the mode separately.
 */
#include "platform/backends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace zelkora {
namespace {

// SymbolicLink can come only from an lstat, since stat and fstat on an ordinary descriptor
// describe what a link leads to. FIFOs, sockets and devices are Other.
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  return FileKind::Other;
}

void Fill(const struct stat& st, FileStatus& status) {
  status.Kind = KindOf(st.st_mode);
  status.Mode = st.st_mode & 07777;
  status.Owner = st.st_uid;
  status.Group = st.st_gid;
  status.Size = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  status.Device = static_cast<std::uint64_t>(st.st_dev);
  status.Inode = static_cast<std::uint64_t>(st.st_ino);
  status.Links = static_cast<std::uint64_t>(st.st_nlink);
  // The LL constant makes the product 64-bit: 3 s and 5 ns give 3000000005. ChangedNs below also
  // moves when only the mode, owner or links change, which leaves ModifiedNs alone.
  status.ModifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  status.ChangedNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
}

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto Retry(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// A file system without extended attributes counts as a file with none, so AttributeNames gives an
// empty list. Setting an attribute on such a file system still fails in CopyIdentity.
bool NoAttributes(int error) {
  return error == ENOTSUP || error == ENOSYS;
}

// The names of a file's extended attributes: `list` is llistxattr or flistxattr.
template <typename List>
int AttributeNames(List list, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> buffer;
  for (;;) {
    ssize_t size = list(nullptr, 0);
    if (size < 0) return NoAttributes(errno) ? 0 : errno;
    // The extra byte keeps the size above zero: a size of 0 would make the next call measure again
    // instead of filling the buffer.
    buffer.resize(static_cast<std::size_t>(size) + 1);
    size = list(buffer.data(), buffer.size());
    if (size < 0 && errno == ERANGE) continue;  // grew since it was measured
    if (size < 0) return errno;
    // The names lie end to end, each closed by a NUL: "user.a", NUL, "user.b", NUL is 14 bytes,
    // and each turn takes 6 and drops 7. Both min calls keep a last name without its NUL inside
    // the buffer.
    for (std::string_view rest(buffer.data(), static_cast<std::size_t>(size)); !rest.empty();) {
      std::size_t end = std::min(rest.find('\0'), rest.size());
      if (end > 0) names.emplace_back(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return 0;
  }
}

int AttributeValue(const std::string& path, const std::string& name, std::vector<char>& value) {
  for (;;) {
    ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0 && errno == ERANGE) continue;
    if (size < 0) return errno;
    // Drops the unused end when the value shrank after it was measured.
    value.resize(static_cast<std::size_t>(size));
    return 0;
  }
}

// Between two tries for a lock held by another.
constexpr long LockRetryNs = 10 * 1000 * 1000;

// Unmoved by changes to the system's date, so Lock's deadline holds. 2 s and 345678901 ns give
// 2345.
std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

class PosixFileSystem : public FileSystem {
 public:
  int Status(const std::string& path, FileStatus& status) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    Fill(st, status);
    return 0;
  }

  int LinkStatus(const std::string& path, FileStatus& status) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno;
    Fill(st, status);
    return 0;
  }

  int ReadLink(const std::string& path, std::string& target) override {
    std::vector<char> buffer(256);
    for (;;) {
      ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (length < 0) return errno;
      // readlink cuts a long target silently and adds no NUL, so only a length below the buffer's
      // size proves it whole. A target of exactly 256 bytes is read again with 512.
      if (static_cast<std::size_t>(length) < buffer.size()) {
        target.assign(buffer.data(), static_cast<std::size_t>(length));
        return 0;
      }
      buffer.resize(buffer.size() * 2);  // possibly cut off: try a larger buffer
    }
  }

  // AT_EACCESS asks for the effective user and group, as a real open would; plain access tests the
  // real ones.
  int CheckWritable(const std::string& path) override {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }

  // O_NOFOLLOW fails on a symbolic link in the last part of the path, and O_NONBLOCK keeps a FIFO
  // without a writer from blocking the open. HandleStatus can then tell what was really opened.
  int OpenForReading(const std::string& path, int& handle) override {
    int fd = Retry([&] {
      return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }

  int HandleStatus(int handle, FileStatus& status) override {
    struct stat st;
    if (::fstat(handle, &st) != 0) return errno;
    Fill(st, status);
    return 0;
  }

  // May return fewer bytes than asked for; a got of 0 for a nonzero size is the end of the file.
  int Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) override {
    ssize_t length =
        Retry([&] { return ::pread(handle, buffer, size, static_cast<off_t>(offset)); });
    if (length < 0) return errno;
    got = static_cast<std::size_t>(length);
    return 0;
  }

  // Finds the first offset at or after the given one that holds data, so a caller can skip holes.
  // With data starting at 8192, offset 0 gives 8192, and an offset already in data gives itself.
  int NextData(int handle, std::uint64_t offset, std::uint64_t& data) override {
    const off_t at = ::lseek(handle, static_cast<off_t>(offset), SEEK_DATA);
    if (at >= 0) {
      data = static_cast<std::uint64_t>(at);
      return 0;
    }
    if (errno == ENXIO) {  // only a hole from here to the end, or past the end
      struct stat st;
      if (::fstat(handle, &st) != 0) return errno;
      // With 10000 bytes and a hole to the end, offset 4096 gives 10000; offset 12000 stays 12000,
      // so the answer never goes backwards.
      data = std::max<std::uint64_t>(offset, static_cast<std::uint64_t>(st.st_size));
      return 0;
    }
    if (errno != EINVAL && errno != EOPNOTSUPP) return errno;
    data = offset;  // a file system that does not tell
    return 0;
  }

  // O_EXCL fails with EEXIST on any existing name, even a dangling link. The creation mask still
  // cuts the mode: 0666 under 022 becomes 0644.
  int CreateNew(const std::string& path, unsigned mode, int& handle) override {
    int fd = Retry([&] {
      return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }

  unsigned CreationMask() override {
    // The mask is 0 until the next call puts it back, so a file made by another thread in between
    // would get its full mode.
    const mode_t mask = ::umask(0);  // the only way to read it; one thread
    ::umask(mask);
    return static_cast<unsigned>(mask);
  }

  // Without O_CREAT or O_TRUNC, a missing name is an error and the old bytes stay until Write or
  // Truncate changes them.
  int OpenForRewriting(const std::string& path, int& handle) override {
    // O_NONBLOCK: should the name have become a FIFO, fail (ENXIO) rather than wait.
    int fd = Retry([&] {
      return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }

  // May write only part; the caller goes on at offset plus written.
  int Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
            std::size_t& written) override {
    ssize_t length =
        Retry([&] { return ::pwrite(handle, data, size, static_cast<off_t>(offset)); });
    if (length < 0) return errno;
    written = static_cast<std::size_t>(length);
    return 0;
  }

  int Truncate(int handle, std::uint64_t size) override {
    return Retry([&] { return ::ftruncate(handle, static_cast<off_t>(size)); }) == 0 ? 0 : errno;
  }

  // Works on the name itself, not on a link's target. A mode set before this call may lose its
  // set-id bits to fchown, so ChangeMode belongs after it.
  int CopyIdentity(const std::string& from, int handle) override {
    struct stat old_file;
    struct stat new_file;
    if (::lstat(from.c_str(), &old_file) != 0 || ::fstat(handle, &new_file) != 0) return errno;
    // Owner and group first: changing them clears the set-id bits. Only root may give a
    // file away; a member of a group may give it that group.
    if (old_file.st_uid != new_file.st_uid || old_file.st_gid != new_file.st_gid) {
      // An id of -1 leaves that one alone, so a change of group only does not ask for the right to
      // change the owner.
      uid_t owner = old_file.st_uid == new_file.st_uid ? static_cast<uid_t>(-1) : old_file.st_uid;
      gid_t group = old_file.st_gid == new_file.st_gid ? static_cast<gid_t>(-1) : old_file.st_gid;
      if (::fchown(handle, owner, group) != 0) return errno;
    }

    std::vector<std::string> old_names;
    std::vector<std::string> new_names;
    int error = AttributeNames(
        [&](char* list, std::size_t size) { return ::llistxattr(from.c_str(), list, size); },
        old_names);
    if (error == 0) {
      error = AttributeNames(
          [&](char* list, std::size_t size) { return ::flistxattr(handle, list, size); },
          new_names);
    }
    if (error != 0) return error;
    // A new file can start with attributes of its own, such as an access list inherited from its
    // directory; those the old file lacks are removed.
    for (const std::string& name : new_names) {
      if (std::find(old_names.begin(), old_names.end(), name) != old_names.end()) continue;
      if (::fremovexattr(handle, name.c_str()) != 0 && errno != ENODATA) return errno;
    }
    std::vector<char> value;
    for (const std::string& name : old_names) {
      if (int value_error = AttributeValue(from, name, value)) {
        if (value_error == ENODATA) continue;  // removed since it was listed
        return value_error;
      }
      if (::fsetxattr(handle, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    }
    return 0;
  }

  // Unlike the mode given to CreateNew, this one is not cut by the creation mask. File type bits
  // are dropped.
  int ChangeMode(int handle, unsigned mode) override {
    return ::fchmod(handle, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
  }

  // F_OFD_SETLK tried again until the deadline (l_pid must be 0); then F_OFD_GETLK with a
  // read lock asks whether a write lock is in the way: it reports only those.
  int Lock(int handle, int wait_ms) override {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const std::int64_t deadline = MonotonicMs() + std::max(wait_ms, 0);
    for (;;) {
      if (Retry([&] { return ::fcntl(handle, F_OFD_SETLK, &lock); }) == 0) return 0;
      if (errno != EAGAIN && errno != EACCES) return errno;
      // Tested after a try, so a wait of 0 or less still makes one. With 25 ms the tries fall at
      // about 0, 10, 20 and 30 ms, the last one past the deadline.
      if (MonotonicMs() >= deadline) break;
      timespec pause{0, LockRetryNs};
      // nanosleep leaves the remaining time in pause, so a signal does not shorten the wait.
      while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
      }
    }
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    if (Retry([&] { return ::fcntl(handle, F_OFD_GETLK, &probe); }) != 0) return errno;
    // F_UNLCK means no write lock stands in the way now; 0 from here does not mean that this
    // handle holds the lock.
    return probe.l_type == F_UNLCK ? 0 : EAGAIN;
  }

  int Sync(int handle) override {
    return Retry([&] { return ::fsync(handle); }) == 0 ? 0 : errno;
  }

  // No retry on EINTR: the descriptor is released whatever close reports.
  int Close(int handle) override { return ::close(handle) == 0 ? 0 : errno; }

  // Replaces an existing file in one step; across file systems it fails with EXDEV.
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  // Where the kernel or the file system has no renameat2 (EINVAL, ENOSYS), a hard link does
  // the same: it fails with EEXIST on a name that exists.
  int RenameNoReplace(const std::string& from, const std::string& to) override {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
  }

  int Remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }

  // A directory's handle is for Sync: a rename is sure to outlast a crash only once its directory
  // is synced.
  int OpenDirectory(const std::string& path, int& handle) override {
    int fd =
        Retry([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace zelkora
