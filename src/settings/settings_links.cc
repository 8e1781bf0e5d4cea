/*
 * Turns a path that may run through symbolic links into one with none, checking ownership at each
 * link met on the way. ResolveLinks keeps two things in step: the link-free prefix reached so far
 * and a stack of names still to walk, onto which a link's target is pushed in place of the link. A
 * missing file, a non-directory in mid-path or too many links goes back to the caller as an error
 * number, while other failures stop the run.
 */
#include "settings/settings_links.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "cells/failure.h"

namespace zelkora {
namespace {

constexpr int MaxLinkHops = 40;  // as the kernel allows before ELOOP

// `name` after the resolved directory `directory` ("" for the current one).
std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// The directory above a resolved path (one without links), by its names alone.
std::string ParentOf(const std::string& directory) {
  // Climbing works on text, which holds only because no name in the path is a link: "a/b" gives
  // "a", "a" gives "", "" gives "..", and ".." gives "../..".
  if (directory.empty()) return "..";
  if (directory == "/") return directory;
  std::size_t slash = directory.rfind('/');
  std::string last = slash == std::string::npos ? directory : directory.substr(slash + 1);
  if (last == "..") return directory + "/..";
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : directory.substr(0, slash);
}

// Sticky, and writable by anyone.
bool IsShared(const FileStatus& directory) {
  return (directory.Mode & 01002) == 01002;
}

}  // namespace

bool NoLocks(int error) {
  return error == ENOLCK || error == EOPNOTSUPP;
}

// Device and inode together identify a file; the kind is compared too, since an inode number can
// be reused once a file is deleted.
bool SameFile(const FileStatus& walked, const FileStatus& status) {
  return status.Kind == walked.Kind && status.Device == walked.Device &&
         status.Inode == walked.Inode;
}

void RefuseSharedHardLink(FileSystem& files, FileStep step, const std::string& path,
                          const FileStatus& status) {
  // Directories commonly have several links, so only a regular file's count tells of other names.
  if (status.Kind != FileKind::Regular || status.Links <= 1) return;
  std::size_t slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  FileStatus holder;
  if (int error = files.Status(directory, holder)) FileErrorStop(step, error);
  if (IsShared(holder)) ErrorStop(PathFileAccessError);
}

int ResolveLinks(FileSystem& files, Process& process, FileStep step, std::string& path,
                 FileStatus& status) {
  auto stop = [&](int error) { FileErrorStop(step, error); };
  std::vector<std::string> rest;  // the names still to walk, the next one last
  auto push = [&](std::string_view names) {
    std::vector<std::string> split;
    for (std::size_t start = 0; start <= names.size();) {
      std::size_t end = std::min(names.find('/', start), names.size());
      split.emplace_back(names.substr(start, end - start));
      start = end + 1;
    }
    // Reversed, so that the first name is popped first and a link's names come before those left
    // from the path around it.
    rest.insert(rest.end(), split.rbegin(), split.rend());
  };
  std::string resolved = path.starts_with('/') ? "/" : "";
  push(path);
  for (int hops = 0; !rest.empty();) {
    std::string name = std::move(rest.back());
    rest.pop_back();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      resolved = ParentOf(resolved);
      continue;
    }
    std::string candidate = Joined(resolved, name);
    int error = files.LinkStatus(candidate, status);
    if (error == ENOENT) {
      // Nothing below a missing name can be looked up, so the remaining names are appended
      // unresolved, without the empty ones.
      for (; !rest.empty(); rest.pop_back()) {
        if (!rest.back().empty()) candidate = Joined(candidate, rest.back());
      }
      path = candidate;
      return ENOENT;
    }
    if (error == ENOTDIR) return error;
    if (error != 0) stop(error);
    if (status.Kind == FileKind::SymbolicLink) {
      if (++hops > MaxLinkHops) return ELOOP;
      FileStatus directory;
      error = files.Status(resolved.empty() ? "." : resolved, directory);
      if (error != 0) stop(error);
      if (IsShared(directory) && status.Owner != process.EffectiveUser() &&
          status.Owner != directory.Owner) {
        ErrorStop(PathFileAccessError);
      }
      std::string link;
      error = files.ReadLink(candidate, link);
      if (error != 0) stop(error);
      // An absolute link starts again at the root (assign: `= "/"` trips GCC bug 105329).
      if (link.starts_with('/')) resolved.assign(1, '/');
      // A relative target continues from the directory holding the link, as `resolved` has not
      // taken in the link's name.
      push(link);
      continue;
    }
    // A trailing slash leaves an empty name in `rest`, so "file/" fails here when "file" is
    // regular.
    if (!rest.empty() && status.Kind != FileKind::Directory) return ENOTDIR;
    resolved = std::move(candidate);
  }
  path = resolved.empty() ? "." : resolved;
  RefuseSharedHardLink(files, step, path, status);
  return 0;
}

}  // namespace zelkora
