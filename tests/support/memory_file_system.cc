#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zelkora {

template <typename Call>
int FaultyFileSystem::Step(std::string name, Call call) {
  steps_.push_back(std::move(name));
  int step = StepCount();
  if (hook_) hook_(step, steps_.back(), false);
  int error = step == fail_step_ ? fail_error_ : call();
  if (hook_) hook_(step, steps_.back(), true);
  return error;
}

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
  if (read_limit_ != 0 && size > read_limit_) size = read_limit_;
  return Step("Read", [&] { return inner_.Read(handle, offset, buffer, size, got); });
}
int FaultyFileSystem::CreateNew(const std::string& path, unsigned mode, int& handle) {
  return Step("CreateNew " + path, [&] { return inner_.CreateNew(path, mode, handle); });
}
int FaultyFileSystem::OpenForRewriting(const std::string& path, int& handle) {
  return Step("OpenForRewriting " + path, [&] { return inner_.OpenForRewriting(path, handle); });
}
int FaultyFileSystem::Write(int handle, const char* data, std::size_t size, std::size_t& written) {
  if (write_limit_ != 0 && size > write_limit_) size = write_limit_;
  return Step("Write", [&] { return inner_.Write(handle, data, size, written); });
}
int FaultyFileSystem::SetOwner(int handle, unsigned owner, unsigned group) {
  return Step("SetOwner", [&] { return inner_.SetOwner(handle, owner, group); });
}
int FaultyFileSystem::SetMode(int handle, unsigned mode) {
  return Step("SetMode", [&] { return inner_.SetMode(handle, mode); });
}
int FaultyFileSystem::Sync(int handle) {
  return Step("Sync", [&] { return inner_.Sync(handle); });
}
int FaultyFileSystem::Close(int handle) {
  // A failing close still releases the handle, as close(2) does.
  int error = Step("Close", [&] { return inner_.Close(handle); });
  if (error != 0 && StepCount() == fail_step_) inner_.Close(handle);
  return error;
}
int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  return Step("Rename " + from + " " + to, [&] { return inner_.Rename(from, to); });
}
int FaultyFileSystem::Remove(const std::string& path) {
  return Step("Remove " + path, [&] { return inner_.Remove(path); });
}
int FaultyFileSystem::OpenDirectory(const std::string& path, int& handle) {
  return Step("OpenDirectory " + path, [&] { return inner_.OpenDirectory(path, handle); });
}

namespace memory_file_system_internal {
namespace {

std::string Normal(const std::string& path) {
  return path.starts_with("./") ? path.substr(2) : path;
}

std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void Fill(const Node& node, FileStatus& status) {
  status.Kind = node.Kind;
  status.Mode = node.Mode;
  status.Owner = 0;
  status.Group = 0;
  status.Size = node.Bytes.size();
}

}  // namespace

int Store::Resolve(const std::string& path, std::shared_ptr<Node>& node) const {
  std::string name = Normal(path);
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
    name = Normal(link.starts_with('/') || parent.empty() ? link : parent + "/" + link);
  }
  return ELOOP;
}

int Store::Status(const std::string& path, FileStatus& status) {
  std::shared_ptr<Node> node;
  if (int error = Resolve(path, node)) return error;
  Fill(*node, status);
  return 0;
}

int Store::LinkStatus(const std::string& path, FileStatus& status) {
  auto found = Nodes.find(Normal(path));
  if (found == Nodes.end()) return ENOENT;
  Fill(*found->second, status);
  return 0;
}

int Store::ReadLink(const std::string& path, std::string& target) {
  auto found = Nodes.find(Normal(path));
  if (found == Nodes.end()) return ENOENT;
  if (found->second->Kind != FileKind::SymbolicLink) return EINVAL;
  target = found->second->Bytes;
  return 0;
}

int Store::CheckWritable(const std::string& path) {
  std::shared_ptr<Node> node;
  return Resolve(path, node);
}

int Store::Add(std::shared_ptr<Node> file, bool writing) {
  int handle = next_handle_++;
  handles_[handle] = Open{std::move(file), 0, writing};
  return handle;
}

int Store::OpenForReading(const std::string& path, int& handle) {
  std::shared_ptr<Node> node;
  if (int error = Resolve(path, node)) return error;
  handle = Add(node, false);
  return 0;
}

int Store::HandleStatus(int handle, FileStatus& status) {
  auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  Fill(*open->second.File, status);
  return 0;
}

int Store::Read(int handle, std::uint64_t offset, char* buffer, std::size_t size,
                std::size_t& got) {
  auto open = handles_.find(handle);
  if (open == handles_.end() || open->second.Writing) return EBADF;
  if (open->second.File->Kind == FileKind::Directory) return EISDIR;
  const std::string& bytes = open->second.File->Bytes;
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
  if (Nodes.count(name)) return EEXIST;
  if (!DirectoryWritable) return EACCES;
  auto node = std::make_shared<Node>(Node{FileKind::Regular, "", mode & 0755});
  Nodes[name] = node;
  handle = Add(node, true);
  return 0;
}

int Store::OpenForRewriting(const std::string& path, int& handle) {
  std::shared_ptr<Node> node;
  if (int error = Resolve(path, node)) return error;
  if (node->Kind == FileKind::Directory) return EISDIR;
  node->Bytes.clear();
  handle = Add(node, true);
  return 0;
}

int Store::Write(int handle, const char* data, std::size_t size, std::size_t& written) {
  auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.Writing) return EBADF;
  std::string& bytes = open->second.File->Bytes;
  bytes.replace(std::min(open->second.Position, bytes.size()), size, data, size);
  open->second.Position += size;
  written = size;
  return 0;
}

int Store::SetMode(int handle, unsigned mode) {
  auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  open->second.File->Mode = mode;
  return 0;
}

int Store::Rename(const std::string& from, const std::string& to) {
  auto source = Nodes.find(Normal(from));
  if (source == Nodes.end()) return ENOENT;
  if (!DirectoryWritable) return EACCES;
  auto target = Nodes.find(Normal(to));
  if (target != Nodes.end() && target->second->Kind == FileKind::Directory) return EISDIR;
  std::shared_ptr<Node> node = source->second;
  Nodes.erase(source);
  Nodes[Normal(to)] = node;
  return 0;
}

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
  if (name.ends_with('/')) name.pop_back();
  std::shared_ptr<Node> node;
  if (name == "." || name.empty()) {
    node = std::make_shared<Node>(Node{FileKind::Directory, "", 0755});
  } else if (int error = Resolve(name, node)) {
    return error;
  } else if (node->Kind != FileKind::Directory) {
    return ENOTDIR;
  }
  handle = Add(node, false);
  return 0;
}

}  // namespace memory_file_system_internal

using memory_file_system_internal::Node;

void MemoryFileSystem::SetFileAt(const std::string& path, std::string_view bytes, unsigned mode) {
  Files.Nodes[path] = std::make_shared<Node>(Node{FileKind::Regular, std::string(bytes), mode});
}

std::optional<std::string> MemoryFileSystem::FileAt(const std::string& path) const {
  auto found = Files.Nodes.find(path);
  if (found == Files.Nodes.end() || found->second->Kind != FileKind::Regular) {
    return std::nullopt;
  }
  return found->second->Bytes;
}

void MemoryFileSystem::SetDirectory(const std::string& path) {
  Files.Nodes[path] = std::make_shared<Node>(Node{FileKind::Directory, "", 0755});
}

void MemoryFileSystem::SetLink(const std::string& path, const std::string& target) {
  Files.Nodes[path] = std::make_shared<Node>(Node{FileKind::SymbolicLink, target, 0777});
}

void MemoryFileSystem::SetFifo(const std::string& path) {
  Files.Nodes[path] = std::make_shared<Node>(Node{FileKind::Other, "", 0644});
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, node] : Files.Nodes) names.push_back(name);
  return names;
}

}  // namespace zelkora
