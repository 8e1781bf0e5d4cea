/*
 * Numbers file system calls as steps so that tests can make a chosen one fail, and keeps a small
 * file system in memory for them to run on. A call on FaultyFileSystem goes through Step, which
 * either returns an injected errno value or passes the call to inner_. Store does the work in
 * memory: Nodes maps names to shared nodes, and handles_ maps open handles to the same nodes, so a
 * node can outlive its name. Results are errno values, with 0 for success. The Set methods of
 * MemoryFileSystem write straight into Nodes, so preparing a scenario uses up no step numbers.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zelkora {

// Records the call under the next step number, then runs it or fails it, with the hook told before
// (false) and after (true). The hook gets steps_.back() because name has been moved from by then.
template <typename Call>
int FaultyFileSystem::Step(std::string name, Call call) {
  steps_.push_back(std::move(name));
  int step = StepCount();
  if (hook_) hook_(step, steps_.back(), false);
  auto failure = failures_.find(step);
  // A set fail_from_ outranks failures_, and 0 turns it off. call() runs only when neither
  // applies, so an injected failure leaves the inner file system and the caller's output arguments
  // untouched. With failures_ holding 3 and EIO, steps 1 and 2 run, step 3 returns EIO without
  // running, and step 4 runs again.
  int error = fail_from_ != 0 && step >= fail_from_ ? fail_from_error_
              : failure != failures_.end()          ? failure->second
                                                    : call();
  if (hook_) hook_(step, steps_.back(), true);
  return error;
}

// Records a step that has no result to fail: the failure settings are not consulted, but the step
// still takes a number and so shifts those of the steps after it.
void FaultyFileSystem::Mark(std::string name) {
  steps_.push_back(std::move(name));
  if (hook_) hook_(StepCount(), steps_.back(), false);
  if (hook_) hook_(StepCount(), steps_.back(), true);
}

// The mark comes before the hold here and after the release in ReleaseSignals, so the hook runs at
// both marks outside the stretch in which this object holds signals.
void FaultyFileSystem::MarkedProcess::HoldSignals() {
  files_.Mark("HoldSignals");
  inner_.HoldSignals();
}
void FaultyFileSystem::MarkedProcess::ReleaseSignals() {
  inner_.ReleaseSignals();
  files_.Mark("ReleaseSignals");
}

// The first word of a step name is the call and the rest its path. The fault matrix picks its
// expected result by that prefix, so renaming a step here changes what it matches.
int FaultyFileSystem::Status(const std::string& path, FileStatus& status) {
  return Step("Status " + path, [&] { return inner_.Status(path, status); });
}
int FaultyFileSystem::LinkStatus(const std::string& path, FileStatus& status) {
  return Step("LinkStatus " + path, [&] { return inner_.LinkStatus(path, status); });
}
int FaultyFileSystem::ReadLink(const std::string& path, std::string& target) {
  return Step("ReadLink " + path, [&] { return inner_.ReadLink(path, target); });
}
int FaultyFileSystem::CheckWritable(const std::string& path) {
  return Step("CheckWritable " + path, [&] { return inner_.CheckWritable(path); });
}
int FaultyFileSystem::OpenForReading(const std::string& path, int& handle) {
  return Step("OpenForReading " + path, [&] { return inner_.OpenForReading(path, handle); });
}
int FaultyFileSystem::HandleStatus(int handle, FileStatus& status) {
  return Step("HandleStatus", [&] { return inner_.HandleStatus(handle, status); });
}
int FaultyFileSystem::Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
                           std::size_t& got) {
  // Shortens the request, not the result, so the caller sees an ordinary short read: with a limit
  // of 150, a request for 400 bytes asks for 150 and the caller must come back for the rest. A
  // limit of 0 means none.
  if (read_limit_ != 0 && size > read_limit_) size = read_limit_;
  return Step("Read", [&] { return inner_.Read(handle, offset, buffer, size, got); });
}
int FaultyFileSystem::CreateNew(const std::string& path, unsigned mode, int& handle) {
  return Step("CreateNew " + path, [&] { return inner_.CreateNew(path, mode, handle); });
}
int FaultyFileSystem::OpenForRewriting(const std::string& path, int& handle) {
  return Step("OpenForRewriting " + path, [&] { return inner_.OpenForRewriting(path, handle); });
}
int FaultyFileSystem::Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
                            std::size_t& written) {
  if (write_limit_ != 0 && size > write_limit_) size = write_limit_;
  return Step("Write", [&] { return inner_.Write(handle, offset, data, size, written); });
}
int FaultyFileSystem::Truncate(int handle, std::uint64_t size) {
  return Step("Truncate", [&] { return inner_.Truncate(handle, size); });
}
int FaultyFileSystem::CopyIdentity(const std::string& from, int handle) {
  return Step("CopyIdentity " + from, [&] { return inner_.CopyIdentity(from, handle); });
}
int FaultyFileSystem::ChangeMode(int handle, unsigned mode) {
  return Step("ChangeMode", [&] { return inner_.ChangeMode(handle, mode); });
}
int FaultyFileSystem::Lock(int handle, int wait_ms) {
  return Step("Lock", [&] { return inner_.Lock(handle, wait_ms); });
}
int FaultyFileSystem::NextData(int handle, std::uint64_t offset, std::uint64_t& data) {
  return Step("NextData", [&] { return inner_.NextData(handle, offset, data); });
}
int FaultyFileSystem::Sync(int handle) {
  return Step("Sync", [&] { return inner_.Sync(handle); });
}
int FaultyFileSystem::Close(int handle) {
  // A failing close still releases the handle, as close(2) does.
  int error = Step("Close", [&] { return inner_.Close(handle); });
  // An injected failure kept Step from running the inner close, so it is done here. The test for
  // injection keeps an error from the inner Close itself from closing the handle a second time.
  // StepCount() still gives the number of this Close.
  if (error != 0 &&
      (failures_.count(StepCount()) || (fail_from_ != 0 && StepCount() >= fail_from_))) {
    inner_.Close(handle);
  }
  return error;
}
int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  return Step("Rename " + from + " " + to, [&] { return inner_.Rename(from, to); });
}

// This step name also begins with "Rename", so a prefix test for that word matches both kinds of
// rename.
int FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  return Step("RenameNoReplace " + from + " " + to,
              [&] { return inner_.RenameNoReplace(from, to); });
}
int FaultyFileSystem::Remove(const std::string& path) {
  return Step("Remove " + path, [&] { return inner_.Remove(path); });
}
int FaultyFileSystem::OpenDirectory(const std::string& path, int& handle) {
  return Step("OpenDirectory " + path, [&] { return inner_.OpenDirectory(path, handle); });
}

namespace memory_file_system_internal {
namespace {

// Nodes is keyed without a leading "./", so "./conf/real.ini" and "conf/real.ini" find the same
// entry. One such prefix is removed; the rest of the path stays as written.
std::string Normal(const std::string& path) {
  return path.starts_with("./") ? path.substr(2) : path;
}

std::shared_ptr<Node> MakeNode(FileKind kind, std::string_view bytes, unsigned mode) {
  auto node = std::make_shared<Node>();
  node->Kind = kind;
  node->Bytes = std::string(bytes);
  node->Mode = mode;
  return node;
}

// "conf/real.ini" gives "conf"; a name without a slash gives an empty string, which the callers
// take as needing no directory entry.
std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void Store::Fill(const std::shared_ptr<Node>& node, FileStatus& status) {
  // Inode numbers are handed out at the first status request, with 0 meaning none yet. The number
  // stays with the node, so a renamed file keeps it and a new file under the old name gets
  // another.
  if (node->Inode == 0) node->Inode = next_inode_++;
  status.Kind = node->Kind;
  status.Mode = node->Mode;
  status.Owner = node->Owner;
  status.Group = node->Group;
  status.Size = node->Bytes.size();
  status.Device = 1;
  status.Inode = node->Inode;
  // The change counter serves as both times: a write or truncation moves them on by one without
  // any clock, so two changes in quick succession still differ.
  status.ModifiedNs = node->Changes;
  status.ChangedNs = node->Changes;
  // Counts the names that share this node: 2 after one SetHardLink, and 0 for a file that was
  // removed while still open.
  status.Links = static_cast<std::uint64_t>(std::count_if(
      Nodes.begin(), Nodes.end(), [&](const auto& entry) { return entry.second == node; }));
}

// Follows links in the last part of the path until it reaches something else. The parent must
// itself be a directory entry; a link standing in for it gives ENOTDIR. node is set only on
// success.
int Store::Resolve(const std::string& path, std::shared_ptr<Node>& node) const {
  std::string name = Normal(path);
  // The bound ends link cycles: a chain of 40 links still resolves on the 41st lookup, while 41
  // links give ELOOP.
  for (int hops = 0; hops <= 40; ++hops) {
    std::string parent = Parent(name);
    if (!parent.empty()) {
      auto directory = Nodes.find(parent);
      if (directory == Nodes.end()) return ENOENT;
      if (directory->second->Kind != FileKind::Directory) return ENOTDIR;
    }
    auto found = Nodes.find(name);
    if (found == Nodes.end()) return ENOENT;
    if (found->second->Kind != FileKind::SymbolicLink) {
      node = found->second;
      return 0;
    }
    const std::string& link = found->second->Bytes;
    // A relative target counts from the directory of the link, not from the current one:
    // "conf/a.ini" pointing to "real.ini" leads to "conf/real.ini".
    name = Normal(link.starts_with('/') || parent.empty() ? link : parent + "/" + link);
  }
  return ELOOP;
}

int Store::Status(const std::string& path, FileStatus& status) {
  if (Normal(path) == ".") return LinkStatus(path, status);
  std::shared_ptr<Node> node;
  if (int error = Resolve(path, node)) return error;
  Fill(node, status);
  return 0;
}

int Store::LinkStatus(const std::string& path, FileStatus& status) {
  // The current directory has no entry in Nodes and so never shows up in Names(). Its node is made
  // on first request and then kept, so its inode number and any mode set on it last.
  if (Normal(path) == ".") {
    if (!Here) Here = MakeNode(FileKind::Directory, "", 0755);
    Fill(Here, status);
    return 0;
  }
  auto found = Nodes.find(Normal(path));
  if (found == Nodes.end()) return ENOENT;
  Fill(found->second, status);
  return 0;
}

int Store::ReadLink(const std::string& path, std::string& target) {
  auto found = Nodes.find(Normal(path));
  if (found == Nodes.end()) return ENOENT;
  if (found->second->Kind != FileKind::SymbolicLink) return EINVAL;
  target = found->second->Bytes;
  return 0;
}

// Succeeds for any name that resolves, without looking at the mode; a test that wants a refusal
// injects it at this step.
int Store::CheckWritable(const std::string& path) {
  std::shared_ptr<Node> node;
  return Resolve(path, node);
}

// The handle shares ownership of the node, so an open file keeps its bytes after its name is
// removed or replaced. Numbers only go up, so an old handle is not mistaken for a newer one.
int Store::Add(std::shared_ptr<Node> file, bool reading, bool writing) {
  int handle = next_handle_++;
  handles_[handle] = Open{std::move(file), reading, writing};
  return handle;
}

int Store::OpenForReading(const std::string& path, int& handle) {
  auto found = Nodes.find(Normal(path));
  // A link as the last part is refused, as open(2) does with O_NOFOLLOW, so the caller must work
  // out the target first. A directory does open, and Read then answers EISDIR.
  if (found != Nodes.end() && found->second->Kind == FileKind::SymbolicLink) return ELOOP;
  std::shared_ptr<Node> node;
  if (int error = Resolve(path, node)) return error;
  handle = Add(node, true, false);
  return 0;
}

// Treats zero bytes as holes and finds the first other byte at or after offset. In five bytes of
// which the third and fourth are zero, offset 2 gives 4. With nothing but zeros left the answer is
// the file size, and past the end it is offset itself.
int Store::NextData(int handle, std::uint64_t offset, std::uint64_t& data) {
  auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.Reading) return EBADF;
  const std::string& bytes = open->second.File->Bytes;
  const std::size_t found = offset < bytes.size()
                                ? bytes.find_first_not_of('\0', static_cast<std::size_t>(offset))
                                : std::string::npos;
  data = found == std::string::npos ? std::max<std::uint64_t>(offset, bytes.size()) : found;
  return 0;
}

int Store::HandleStatus(int handle, FileStatus& status) {
  auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  Fill(open->second.File, status);
  return 0;
}

int Store::Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
                std::size_t& got) {
  auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.Reading) return EBADF;
  if (open->second.File->Kind == FileKind::Directory) return EISDIR;
  const std::string& bytes = open->second.File->Bytes;
  // Clamping makes an offset at or past the end a successful read of 0 bytes and keeps the
  // subtraction below from wrapping. With 10 bytes, offset 8 and size 5, got is 2.
  std::size_t position = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
  got = std::min(size, bytes.size() - position);
  std::memcpy(buffer, bytes.data() + position, got);
  return 0;
}

int Store::CreateNew(const std::string& path, unsigned mode, int& handle) {
  std::string name = Normal(path);
  std::string parent = Parent(name);
  if (!parent.empty() && (!Nodes.count(parent) || Nodes[parent]->Kind != FileKind::Directory)) {
    return ENOENT;
  }
  // An existing name is reported before the directory's write permission is looked at, so EEXIST
  // wins over EACCES. A link counts as existing even when its target does not.
  if (Nodes.count(name)) return EEXIST;
  if (!DirectoryWritable) return EACCES;
  // The mask acts like a umask of 022: a requested 0666 becomes 0644. ChangeMode applies no such
  // mask, so an exact mode has to be set there.
  auto node = MakeNode(FileKind::Regular, "", mode & 0755);
  Nodes[name] = node;
  handle = Add(node, false, true);
  return 0;
}

// Opens the file with its old bytes in place; nothing is cut off until Truncate is called. Unlike
// a handle from CreateNew, this one can also be read.
int Store::OpenForRewriting(const std::string& path, int& handle) {
  auto found = Nodes.find(Normal(path));
  if (found != Nodes.end() && found->second->Kind == FileKind::SymbolicLink) return ELOOP;
  std::shared_ptr<Node> node;
  if (int error = Resolve(path, node)) return error;
  if (node->Kind == FileKind::Directory) return EISDIR;
  handle = Add(node, true, true);
  return 0;
}

int Store::Write(int handle, std::uint64_t offset, const char* data, std::size_t size,
                 std::size_t& written) {
  auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.Writing) return EBADF;
  std::string& bytes = open->second.File->Bytes;
  std::size_t position = static_cast<std::size_t>(offset);
  // A gap before the offset is filled with zeros first, which also keeps replace() within its
  // valid range. The replacement then overwrites what overlaps and appends the rest: 5 bytes at
  // offset 8 of a 10-byte file replace 2 and leave 13.
  if (bytes.size() < position) bytes.resize(position, '\0');
  bytes.replace(position, std::min(size, bytes.size() - position), data, size);
  ++open->second.File->Changes;
  written = size;
  return 0;
}

int Store::Truncate(int handle, std::uint64_t size) {
  auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.Writing) return EBADF;
  open->second.File->Bytes.resize(static_cast<std::size_t>(size), '\0');
  ++open->second.File->Changes;
  return 0;
}

// Copies owner, group and attributes but not the mode, which ChangeMode sets. The source name is
// not followed, so a link would give its own identity.
int Store::CopyIdentity(const std::string& from, int handle) {
  auto found = Nodes.find(Normal(from));
  if (found == Nodes.end()) return ENOENT;
  auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  Node& file = *open->second.File;
  file.Owner = found->second->Owner;
  file.Group = found->second->Group;
  file.Attributes = found->second->Attributes;
  return 0;
}

int Store::ChangeMode(int handle, unsigned mode) {
  auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  open->second.File->Mode = mode & 07777;
  return 0;
}

// All checks come before the first change, so a failed rename leaves both names as they were. An
// existing target loses its name, but its node lives on while a handle or another name holds it.
int Store::Rename(const std::string& from, const std::string& to) {
  auto source = Nodes.find(Normal(from));
  if (source == Nodes.end()) return ENOENT;
  if (!DirectoryWritable) return EACCES;
  auto target = Nodes.find(Normal(to));
  if (target != Nodes.end() && target->second->Kind == FileKind::Directory) return EISDIR;
  // This copy keeps the node alive, as erase() drops the reference held by the map and invalidates
  // source.
  std::shared_ptr<Node> node = source->second;
  Nodes.erase(source);
  Nodes[Normal(to)] = node;
  return 0;
}

int Store::RenameNoReplace(const std::string& from, const std::string& to) {
  if (Nodes.count(Normal(to)) != 0) return EEXIST;
  return Rename(from, to);
}

// Takes away the name only: a link goes without its target, and a file with other names or open
// handles keeps its node.
int Store::Remove(const std::string& path) {
  auto found = Nodes.find(Normal(path));
  if (found == Nodes.end()) return ENOENT;
  if (found->second->Kind == FileKind::Directory) return EISDIR;
  if (!DirectoryWritable) return EACCES;
  Nodes.erase(found);
  return 0;
}

int Store::OpenDirectory(const std::string& path, int& handle) {
  std::string name = Normal(path);
  // Keys have no trailing slash, so "conf/" is looked up as "conf". "./" has become empty by now,
  // which is why an empty name also means the current directory.
  if (name.ends_with('/')) name.pop_back();
  std::shared_ptr<Node> node;
  if (name == "." || name.empty()) {
    node = MakeNode(FileKind::Directory, "", 0755);
  } else if (int error = Resolve(name, node)) {
    return error;
  } else if (node->Kind != FileKind::Directory) {
    return ENOTDIR;
  }
  // With neither reading nor writing allowed, Read, Write, Truncate and NextData answer EBADF on
  // this handle.
  handle = Add(node, false, false);
  return 0;
}

}  // namespace memory_file_system_internal

using memory_file_system_internal::MakeNode;
using memory_file_system_internal::Node;

// The path is used as the key unchanged, so it must come without "./". A file below a directory
// also needs SetDirectory for that directory, or Resolve answers ENOENT.
void MemoryFileSystem::SetFileAt(const std::string& path, std::string_view bytes, unsigned mode) {
  Files.Nodes[path] = MakeNode(FileKind::Regular, std::string(bytes), mode);
}

// Does not follow links: one gives nothing, just like a missing name or a directory.
std::optional<std::string> MemoryFileSystem::FileAt(const std::string& path) const {
  auto found = Files.Nodes.find(path);
  if (found == Files.Nodes.end() || found->second->Kind != FileKind::Regular) {
    return std::nullopt;
  }
  return found->second->Bytes;
}

// Changes what a status request for "." reports. Whether names can be created, renamed or removed
// depends on DirectoryWritable instead.
void MemoryFileSystem::SetDirectoryMode(unsigned mode, unsigned owner) {
  FileStatus ignored;
  Files.LinkStatus(".", ignored);  // makes it
  Files.Here->Mode = mode;
  Files.Here->Owner = owner;
}

void MemoryFileSystem::SetDirectory(const std::string& path) {
  Files.Nodes[path] = MakeNode(FileKind::Directory, "", 0755);
}

void MemoryFileSystem::SetLink(const std::string& path, const std::string& target) {
  Files.Nodes[path] = MakeNode(FileKind::SymbolicLink, target, 0777);
}

void MemoryFileSystem::SetFifo(const std::string& path) {
  Files.Nodes[path] = MakeNode(FileKind::Other, "", 0644);
}

// Both names share one node, so a write through either shows in both. at() throws
// std::out_of_range if existing has not been set up.
void MemoryFileSystem::SetHardLink(const std::string& path, const std::string& existing) {
  Files.Nodes[path] = Files.Nodes.at(existing);
}

void MemoryFileSystem::SetIdentity(const std::string& path, unsigned owner, unsigned group,
                                   std::map<std::string, std::string> attributes) {
  Node& node = *Files.Nodes.at(path);
  node.Owner = owner;
  node.Group = group;
  node.Attributes = std::move(attributes);
}

// Returns the entry itself, so a link gives the link's node. The pointer does not own the node and
// is good only while a name or handle still holds it.
const Node* MemoryFileSystem::NodeAt(const std::string& path) const {
  auto found = Files.Nodes.find(path);
  return found == Files.Nodes.end() ? nullptr : found->second.get();
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, node] : Files.Nodes) names.push_back(name);
  return names;
}

}  // namespace zelkora
