// File systems for tests. FaultyFileSystem wraps another one, counts and names every step
// and can fail step K with an errno value, make writes short, or run a hook before or after
// each step. MemoryFileSystem is a current directory in memory, with the same faults:
//   MemoryFileSystem fs("VELT123\r\nNODE\r\n...");  fs.FailStep(5, ENOSPC);
//   ... LoadSettings / SaveSettings ...;  fs.File() == std::nullopt or the bytes.
#ifndef ZELKORA_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define ZELKORA_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_system.h"
#include "support/memory_process.h"

namespace zelkora {

class FaultyFileSystem : public FileSystem {
 public:
  // `process`: the process that goes with these files; nullptr: a MemoryProcess of its own.
  explicit FaultyFileSystem(FileSystem& inner, Process* process = nullptr)
      : inner_(inner), marked_(*this, process != nullptr ? *process : own_process_) {}
  // A copy would share the wrapped file system but not the faults: wrap it instead.
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // Step `step` (1 for the first call made) returns `error` and does nothing (but a
  // failing Close still releases the handle, as close(2) does). Called again with another
  // step, both fail.
  void FailStep(int step, int error) { failures_[step] = error; }
  // Every step from `step` on returns `error` and does nothing, as after the process ended.
  void FailFrom(int step, int error) {
    fail_from_ = step;
    fail_from_error_ = error;
  }
  // Every Write takes at most `limit` bytes (0: no limit), as a nearly full disk does.
  void SetWriteLimit(std::size_t limit) { write_limit_ = limit; }
  // Every Read asks for at most `limit` bytes (0: no limit), so a file takes many reads.
  void SetReadLimit(std::size_t limit) { read_limit_ = limit; }
  // Called with the step's number and name before it runs (after = false) and after it.
  void SetHook(std::function<void(int step, const std::string& name, bool after)> hook) {
    hook_ = std::move(hook);
  }
  // The steps so far, "Write" or "Rename VELTRANE.INI.7-0.tmp VELTRANE.INI" (1 first).
  const std::vector<std::string>& Steps() const { return steps_; }
  int StepCount() const { return static_cast<int>(steps_.size()); }

  int Status(const std::string& path, FileStatus& status) override;
  int LinkStatus(const std::string& path, FileStatus& status) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int CheckWritable(const std::string& path) override;
  int OpenForReading(const std::string& path, int& handle) override;
  int HandleStatus(int handle, FileStatus& status) override;
  int Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) override;
  int CreateNew(const std::string& path, unsigned mode, int& handle) override;
  unsigned CreationMask() override { return inner_.CreationMask(); }
  int OpenForRewriting(const std::string& path, int& handle) override;
  int Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
            std::size_t& written) override;
  int Truncate(int handle, std::uint64_t size) override;
  int CopyIdentity(const std::string& from, int handle) override;
  int ChangeMode(int handle, unsigned mode) override;
  int Lock(int handle, int wait_ms) override;
  int Sync(int handle) override;
  int Close(int handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int OpenDirectory(const std::string& path, int& handle) override;
  int NextData(int handle, std::uint64_t offset, std::uint64_t& data) override;

  // The process to load and save with: the one given, whose HoldSignals and ReleaseSignals
  // count as steps here too (but cannot fail).
  Process& ProcessSeam() { return marked_; }
  // The process of its own (when none was given): to raise signals or queue numbers.
  MemoryProcess& OwnProcess() { return own_process_; }

 private:
  class MarkedProcess : public Process {
   public:
    MarkedProcess(FaultyFileSystem& files, Process& inner) : files_(files), inner_(inner) {}
    unsigned EffectiveUser() override { return inner_.EffectiveUser(); }
    int Random(std::uint64_t& number) override { return inner_.Random(number); }
    void HoldSignals() override;
    void ReleaseSignals() override;

   private:
    FaultyFileSystem& files_;
    Process& inner_;
  };

  template <typename Call>
  int Step(std::string name, Call call);
  void Mark(std::string name);

  FileSystem& inner_;
  MemoryProcess own_process_;
  MarkedProcess marked_;
  std::vector<std::string> steps_;
  std::map<int, int> failures_;  // step: errno
  int fail_from_ = 0;            // 0: none
  int fail_from_error_ = 0;
  std::size_t write_limit_ = 0;
  std::size_t read_limit_ = 0;
  std::function<void(int, const std::string&, bool)> hook_;
};

// Refuses every new name (EACCES), as a directory without write permission does for anyone
// but root; existing files can still be written.
class RefusingFileSystem : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  int CreateNew(const std::string&, unsigned, int&) override { return EACCES; }
};

namespace memory_file_system_internal {

struct Node {
  FileKind Kind = FileKind::Regular;
  std::string Bytes;  // a file's contents, or a link's target
  unsigned Mode = 0644;
  unsigned Owner = 0;
  unsigned Group = 0;
  std::map<std::string, std::string> Attributes;  // extended attributes
  std::uint64_t Inode = 0;                        // given when first looked at
  std::int64_t Changes = 0;  // bumped by each change: the times its status reports
};

// The directory itself; the process behaves as root (mode bits do not stop it).
class Store : public FileSystem {
 public:
  std::map<std::string, std::shared_ptr<Node>> Nodes;
  bool DirectoryWritable = true;
  // The current directory, ".", which holds the nodes above.
  std::shared_ptr<Node> Here;

  int Status(const std::string& path, FileStatus& status) override;
  int LinkStatus(const std::string& path, FileStatus& status) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int CheckWritable(const std::string& path) override;
  int OpenForReading(const std::string& path, int& handle) override;
  int HandleStatus(int handle, FileStatus& status) override;
  int Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) override;
  int CreateNew(const std::string& path, unsigned mode, int& handle) override;
  unsigned CreationMask() override { return 022; }
  int OpenForRewriting(const std::string& path, int& handle) override;
  int Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
            std::size_t& written) override;
  int Truncate(int handle, std::uint64_t size) override;
  int CopyIdentity(const std::string& from, int handle) override;
  int ChangeMode(int handle, unsigned mode) override;
  // No holes: every NUL stands for one, so that the readers' hole path is taken.
  int NextData(int handle, std::uint64_t offset, std::uint64_t& data) override;
  int Lock(int handle, int) override { return handles_.count(handle) ? 0 : EBADF; }
  int Sync(int handle) override { return handles_.count(handle) ? 0 : EBADF; }
  int Close(int handle) override { return handles_.erase(handle) ? 0 : EBADF; }
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int OpenDirectory(const std::string& path, int& handle) override;
  int OpenHandles() const { return static_cast<int>(handles_.size()); }

 private:
  struct Open {
    std::shared_ptr<Node> File;
    bool Reading = false;
    bool Writing = false;
  };
  int Resolve(const std::string& path, std::shared_ptr<Node>& node) const;
  int Add(std::shared_ptr<Node> file, bool reading, bool writing);
  void Fill(const std::shared_ptr<Node>& node, FileStatus& status);

  std::map<int, Open> handles_;
  int next_handle_ = 3;
  std::uint64_t next_inode_ = 1;
};

struct StoreHolder {
  Store Files;
};

}  // namespace memory_file_system_internal

class MemoryFileSystem : private memory_file_system_internal::StoreHolder, public FaultyFileSystem {
 public:
  MemoryFileSystem() : FaultyFileSystem(Files) {}
  explicit MemoryFileSystem(std::string_view settings) : MemoryFileSystem() { SetFile(settings); }

  // VELTRANE.INI as an ordinary file with these bytes (mode 0444 for a read-only one).
  void SetFile(std::string_view bytes, unsigned mode = 0644) {
    SetFileAt("VELTRANE.INI", bytes, mode);
  }
  // VELTRANE.INI's bytes, or nullopt when there is no ordinary file of that name.
  std::optional<std::string> File() const { return FileAt("VELTRANE.INI"); }

  void SetFileAt(const std::string& path, std::string_view bytes, unsigned mode = 0644);
  std::optional<std::string> FileAt(const std::string& path) const;
  void SetDirectory(const std::string& path);
  void SetLink(const std::string& path, const std::string& target);
  void SetFifo(const std::string& path);
  // A second name for the file at `existing` (a hard link).
  void SetHardLink(const std::string& path, const std::string& existing);
  // Owner, group and extended attributes of the file at `path` (mode and bytes stay).
  void SetIdentity(const std::string& path, unsigned owner, unsigned group,
                   std::map<std::string, std::string> attributes);
  // The file at `path` with owner, group, mode and attributes, or nullptr when absent.
  const memory_file_system_internal::Node* NodeAt(const std::string& path) const;
  // When false, the directory refuses new names (EACCES), as a directory without write
  // permission does; existing files can still be written.
  void SetDirectoryWritable(bool writable) { Files.DirectoryWritable = writable; }
  // The current directory's mode (01777: sticky, anyone may write) and owner.
  void SetDirectoryMode(unsigned mode, unsigned owner = 0);
  // Every name in the directory, sorted.
  std::vector<std::string> Names() const;
  int OpenHandles() const { return Files.OpenHandles(); }
};

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_MEMORY_FILE_SYSTEM_H_
