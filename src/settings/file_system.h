// The file steps that loading and saving VELTRANE.INI take, one call per system call, so
// that tests can fail or interrupt any step. Every step returns 0 or an errno value and
// never throws; LoadSettings and SaveSettings turn the errno values into error numbers.
// Paths are relative to the current directory unless they start with "/".
#ifndef ZELKORA_SETTINGS_FILE_SYSTEM_H_
#define ZELKORA_SETTINGS_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zelkora {

enum class FileKind { Regular, Directory, SymbolicLink, Other };

struct FileStatus {
  FileKind Kind = FileKind::Other;
  unsigned Mode = 0;  // permission bits, with set-id and sticky bits (07777)
  unsigned Owner = 0;
  unsigned Group = 0;
  std::uint64_t Size = 0;
  std::uint64_t Device = 0;  // with Inode, which file this is: equal pairs, the same file
  std::uint64_t Inode = 0;
  std::uint64_t Links = 1;  // the names the file has (hard links)
  // The last change of the contents and of the status, in nanoseconds: with the size, what
  // tells a reader that the file changed while it read.
  std::int64_t ModifiedNs = 0;
  std::int64_t ChangedNs = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // stat: follows symbolic links.
  virtual int Status(const std::string& path, FileStatus& status) = 0;
  // lstat: a symbolic link reports itself.
  virtual int LinkStatus(const std::string& path, FileStatus& status) = 0;
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // Whether this process may write the existing file (access W_OK, effective ids).
  virtual int CheckWritable(const std::string& path) = 0;

  // Opens for reading without ever blocking on a FIFO or device, without taking a
  // controlling terminal, and never through a symbolic link of that name (ELOOP).
  virtual int OpenForReading(const std::string& path, int& handle) = 0;
  // fstat of an open handle.
  virtual int HandleStatus(int handle, FileStatus& status) = 0;
  // Reads up to `size` bytes from `offset` on (pread); `got` is 0 at the end of the file.
  virtual int Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) = 0;
  // Where the next bytes that may not be NUL start, from `offset` on (lseek SEEK_DATA): past
  // a hole of a sparse file, the file's size when only a hole follows, `offset` itself where
  // the file system does not say.
  virtual int NextData(int handle, std::uint64_t offset, std::uint64_t& data) = 0;

  // Creates a file that must not exist yet (O_EXCL, so a link of that name is never
  // followed), for writing; `mode` is masked by the umask as usual.
  virtual int CreateNew(const std::string& path, unsigned mode, int& handle) = 0;
  // The bits the umask takes from a new file's mode.
  virtual unsigned CreationMask() = 0;
  // Opens an existing file for reading and writing, keeping its contents, for a rewrite in
  // place. Never follows a symbolic link of that name (ELOOP) and never blocks on a FIFO.
  virtual int OpenForRewriting(const std::string& path, int& handle) = 0;
  // Writes up to `size` bytes at `offset` (pwrite); `written` may be less than `size` (a
  // short write).
  virtual int Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
                    std::size_t& written) = 0;
  // Cuts the file to `size` bytes (ftruncate).
  virtual int Truncate(int handle, std::uint64_t size) = 0;
  // Gives the new file open as `handle` the identity of the existing file at `from` (not
  // followed when it is a link): its owner and group and its extended attributes (the
  // ACL, security labels, user.*), and removes every extended attribute the new file has
  // that `from` lacks (an ACL inherited from the directory). The permission bits are not
  // part of it: ChangeMode gives them last. Returns 0 when all of it was carried over,
  // otherwise the errno of the first part that could not be (EPERM when this process may
  // not give the file that owner or group); the save then keeps the old file and rewrites
  // it in place.
  virtual int CopyIdentity(const std::string& from, int handle) = 0;
  // Sets the permission bits, with the set-id and sticky bits (fchmod).
  virtual int ChangeMode(int handle, unsigned mode) = 0;
  // Locks the whole file open as `handle` for writing, for this handle only (an
  // open-file-description lock: another handle of this process is another holder), trying
  // again until `wait_ms` have passed on the monotonic clock (no timer, no signal). Then 0
  // also when only read locks stand in the way (no reader of this program takes one, so such
  // a holder keeps no writer of it out); EAGAIN while a write lock does. ENOLCK or
  // EOPNOTSUPP: the file system has no locks. Closing the handle releases the lock.
  virtual int Lock(int handle, int wait_ms) = 0;
  // fsync, of a file or of a directory opened by OpenDirectory.
  virtual int Sync(int handle) = 0;
  virtual int Close(int handle) = 0;

  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Gives the file at `from` the name `to` only where no file of that name exists (renameat2
  // with RENAME_NOREPLACE, or a link and the old name's removal): EEXIST when one does.
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Opens a directory so that Sync makes the names in it durable (fsync of the directory);
  // Close releases it.
  virtual int OpenDirectory(const std::string& path, int& handle) = 0;
};

// A handle of a FileSystem that is closed when it goes away, so that no way out (a failure,
// an exception) leaves it open. Close is the checked close, for where its error counts.
class FileHandle {
 public:
  explicit FileHandle(FileSystem& files) : files_(files) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Where an Open or Create call puts the new handle (one still open is closed first).
  int& Receive() {
    Close();
    return handle_;
  }
  int Get() const { return handle_; }
  // Closes it: 0, or the error of closing; either way nothing is left open.
  int Close() {
    if (handle_ < 0) return 0;
    const int handle = handle_;
    handle_ = -1;
    return files_.Close(handle);
  }

 private:
  FileSystem& files_;
  int handle_ = -1;
};

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_FILE_SYSTEM_H_
