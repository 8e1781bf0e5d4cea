/*
 * Carries out file steps with POSIX calls and turns their outcome into 0 or the errno value,
 * handing results back through reference parameters that stay untouched on failure. Nothing is
 * kept between calls: a handle is the plain descriptor, which the caller has to give to Close.
 * Opens, reads, writes and flushes run through Retry, so a signal does not surface there as an
 * error. Short reads and writes are passed on as they are, and the caller loops.
 */
#include "setup/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zelkora {
namespace {

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  return FileKind::Other;
}

void Fill(const struct stat& st, FileStatus& status) {
  status.Kind = KindOf(st.st_mode);
  // Keeps the set-id and sticky bits with the permissions and drops the file type: 0100644 becomes
  // 0644, which SetMode can take as it is.
  status.Mode = st.st_mode & 07777;
  status.Owner = st.st_uid;
  status.Group = st.st_gid;
  status.Size = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
}

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto Retry(Call call) {
  // The call has to report failure as -1 with errno set; any error but EINTR goes back to the
  // caller with errno intact.
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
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
      // readlink cuts a long target without an error and adds no final zero, so a full buffer
      // proves nothing: a target of 256 bytes is read again with 512.
      ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) < buffer.size()) {
        target.assign(buffer.data(), static_cast<std::size_t>(length));
        return 0;
      }
      buffer.resize(buffer.size() * 2);  // possibly cut off: try a larger buffer
    }
  }

  int CheckWritable(const std::string& path) override {
    // AT_EACCESS tests the effective ids, the ones a later open is judged by, rather than the real
    // ones.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }

  int OpenForReading(const std::string& path, int& handle) override {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open, so that HandleStatus gets
    // its chance to tell what was opened.
    int fd =
        Retry([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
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

  // The offset comes from the caller and the descriptor's own position stays put, so a second pass
  // can start at 0 without a seek. A got of 0 means end of file.
  int Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) override {
    ssize_t length =
        Retry([&] { return ::pread(handle, buffer, size, static_cast<off_t>(offset)); });
    if (length < 0) return errno;
    got = static_cast<std::size_t>(length);
    return 0;
  }

  // O_EXCL makes a taken name, even a dangling link, fail with EEXIST, on which SaveSettings tries
  // its next name. The umask trims mode here; SetMode is not subject to it.
  int CreateNew(const std::string& path, unsigned mode, int& handle) override {
    int fd = Retry([&] {
      return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }

  int OpenForRewriting(const std::string& path, int& handle) override {
    // O_NONBLOCK: should the name have become a FIFO, fail (ENXIO) rather than wait.
    int fd = Retry([&] {
      // O_TRUNC empties the file at the open, so the old content is gone before the first Write.
      return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }

  int Write(int handle, const char* data, std::size_t size, std::size_t& written) override {
    ssize_t length = Retry([&] { return ::write(handle, data, size); });
    if (length < 0) return errno;
    written = static_cast<std::size_t>(length);
    return 0;
  }

  int SetOwner(int handle, unsigned owner, unsigned group) override {
    return ::fchown(handle, owner, group) == 0 ? 0 : errno;
  }

  int SetMode(int handle, unsigned mode) override {
    return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int Sync(int handle) override {
    return Retry([&] { return ::fsync(handle); }) == 0 ? 0 : errno;
  }

  // No retry on EINTR: the descriptor is released whatever close reports.
  int Close(int handle) override { return ::close(handle) == 0 ? 0 : errno; }

  int Rename(const std::string& from, const std::string& to) override {
    // Replaces an existing target in one step, but only within one file system, hence a temporary
    // file beside its target.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int OpenDirectory(const std::string& path, int& handle) override {
    int fd =
        Retry([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return errno;
    handle = fd;
    return 0;
  }

  int ProcessId() override { return static_cast<int>(::getpid()); }
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace zelkora
