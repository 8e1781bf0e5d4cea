// Saving on real files keeps what the old file was: its owner, group, mode, ACL, extended
// attributes and other names, by carrying them over to the new file or by rewriting the old
// one in place where the rename cannot keep them. Cases with another user run the save in a
// child that drops to uid and gid 65534 (so they need root); cases with a small file system
// mount a tmpfs (so they need the right to mount). Each skips and says why otherwise.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "settings/file_system.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "support/running_process.h"
#include "support/settings_text.h"
#include "support/stop_of.h"
#include "support/temp_directory.h"

namespace zelkora {
namespace {

constexpr unsigned Nobody = 65534;
constexpr unsigned OtherUser = 4343;
constexpr unsigned SharedGroup = 4242;

SetupState NewState(std::size_t line_size = 8) {
  SetupState state;
  for (int n = 1; n <= 33; ++n) state.SettingsLines[n] = std::string(line_size, 'N');
  return state;
}

const std::string ShortOld = Lines(33, "OLD");
const std::string LongOld = Lines(33, std::string(40, 'O'));

void Own(const std::string& path, unsigned owner, unsigned group, unsigned mode) {
  ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Saves NewState(line_size) in `directory`: as this process, or in a child as uid and gid
// 65534 with `groups` as its supplementary groups. The save's error number, 0 when it
// completed; 254 when the child could not become that user.
int Save(const std::string& directory, bool as_nobody, std::vector<gid_t> groups = {},
         std::size_t line_size = 8) {
  pid_t child = ::fork();
  if (child == 0) {
    if (as_nobody && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(Nobody) != 0 ||
                      ::setuid(Nobody) != 0)) {
      std::_Exit(254);
    }
    if (::chdir(directory.c_str()) != 0) std::_Exit(253);
    auto files = MakeFileSystem();
    std::optional<int> stop =
        StopOf([&] { SaveSettings(NewState(line_size), *files, RunningProcess()); });
    std::_Exit(stop.value_or(0));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SaveRightsTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp makes the directory 0700: another user must be able to pass through it.
    ASSERT_EQ(::chmod(directory_.Path().c_str(), 0755), 0);
  }

  void NeedRoot() {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user (uid 65534)";
  }

  // A directory `name` with the given owner and mode, holding VELTRANE.INI with `bytes`.
  std::string Directory(const std::string& name, unsigned owner, unsigned group, unsigned mode) {
    std::filesystem::create_directory(name);
    Own(name, owner, group, mode);
    return directory_.Path() + "/" + name;
  }

  TempDirectory directory_;
  const std::string new_bytes_ = FormatSettings(NewState().SettingsLines);
};

TEST_F(SaveRightsTest, ADirectoryThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  NeedRoot();
  // Shorter and longer than the new content: cut to it, and grown past the old end.
  for (const std::string* old_bytes : {&ShortOld, &LongOld}) {
    directory_.Empty();
    const std::string where = Directory("d", 0, 0, 0755);
    WriteFile("d/VELTRANE.INI", *old_bytes);
    Own("d/VELTRANE.INI", Nobody, Nobody, 0640);
    const ino_t inode = StatOf("d/VELTRANE.INI").st_ino;
    EXPECT_EQ(Save(where, true), 0);
    EXPECT_EQ(ReadFile("d/VELTRANE.INI"), new_bytes_);
    struct stat after = StatOf("d/VELTRANE.INI");
    EXPECT_EQ(after.st_ino, inode) << "the same file, rewritten";
    EXPECT_EQ(after.st_uid, Nobody);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesUnder("d"), std::vector<std::string>{"VELTRANE.INI"});
  }
}

// A fresh tmpfs at `name` with the mount options; false when it is refused.
bool MountSmall(const std::string& name, const char* options) {
  std::filesystem::create_directory(name);
  return ::mount("tmpfs", name.c_str(), "tmpfs", 0, options) == 0;
}

TEST_F(SaveRightsTest, AFullDiskDuringAnInPlaceRewriteStopsWith61AndKeepsTheOldBytes) {
  NeedRoot();
  if (!MountSmall("small", "size=64k,mode=0755")) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
  }
  WriteFile("small/VELTRANE.INI", ShortOld);
  Own("small/VELTRANE.INI", Nobody, Nobody, 0644);
  {
    std::ofstream filler("small/filler", std::ios::binary);
    std::string block(4096, 'f');
    for (int n = 0; n < 64 && filler; ++n) filler.write(block.data(), block.size());
  }
  // 33 lines of 300 bytes need more room than is left: the tail past the old end fails.
  EXPECT_EQ(Save(directory_.Path() + "/small", true, {}, 300), 61);
  EXPECT_EQ(ReadFile("small/VELTRANE.INI"), ShortOld);
  EXPECT_EQ(NamesUnder("small"), (std::vector<std::string>{"VELTRANE.INI", "filler"}));
  EXPECT_EQ(::umount2("small", MNT_DETACH), 0) << std::strerror(errno);
}

TEST_F(SaveRightsTest, NoFreeInodeForANewFileRewritesTheFileInPlace) {
  if (!MountSmall("few", "size=1m,nr_inodes=8")) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "): needs root and the right to mount";
  }
  WriteFile("few/VELTRANE.INI", LongOld);
  for (int n = 0; n < 16; ++n) {
    int fd = ::open(("few/f" + std::to_string(n)).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) break;
    ::close(fd);
  }
  EXPECT_EQ(Save(directory_.Path() + "/few", false), 0);
  EXPECT_EQ(ReadFile("few/VELTRANE.INI"), new_bytes_);
  EXPECT_EQ(::umount2("few", MNT_DETACH), 0) << std::strerror(errno);
}

TEST_F(SaveRightsTest, AGroupSharedFileKeepsItsOwnerGroupAndMode) {
  NeedRoot();
  // Another user's file: the new file could not be given that owner, so it is rewritten.
  const std::string shared = Directory("shared", OtherUser, SharedGroup, 0775);
  WriteFile("shared/VELTRANE.INI", ShortOld);
  Own("shared/VELTRANE.INI", OtherUser, SharedGroup, 0664);
  const ino_t inode = StatOf("shared/VELTRANE.INI").st_ino;
  EXPECT_EQ(Save(shared, true, {SharedGroup}), 0);
  EXPECT_EQ(ReadFile("shared/VELTRANE.INI"), new_bytes_);
  struct stat after = StatOf("shared/VELTRANE.INI");
  EXPECT_EQ(after.st_ino, inode) << "rewritten in place";
  EXPECT_EQ(after.st_uid, OtherUser);
  EXPECT_EQ(after.st_gid, SharedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(NamesUnder("shared"), std::vector<std::string>{"VELTRANE.INI"});

  // The saver's own file in the shared group: a member may give the new file that group.
  Own("shared/VELTRANE.INI", Nobody, SharedGroup, 0660);
  const ino_t own_inode = StatOf("shared/VELTRANE.INI").st_ino;
  EXPECT_EQ(Save(shared, true, {SharedGroup}), 0);
  after = StatOf("shared/VELTRANE.INI");
  EXPECT_NE(after.st_ino, own_inode) << "replaced by a rename";
  EXPECT_EQ(after.st_uid, Nobody);
  EXPECT_EQ(after.st_gid, SharedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
}

TEST_F(SaveRightsTest, AnotherUsersWritableFileInAStickyDirectoryIsRewrittenInPlace) {
  NeedRoot();
  const std::string sticky = Directory("sticky", 0, 0, 01777);
  WriteFile("sticky/VELTRANE.INI", LongOld);
  Own("sticky/VELTRANE.INI", OtherUser, OtherUser, 0666);
  EXPECT_EQ(Save(sticky, true), 0);
  EXPECT_EQ(ReadFile("sticky/VELTRANE.INI"), new_bytes_);
  EXPECT_EQ(StatOf("sticky/VELTRANE.INI").st_uid, OtherUser);
  EXPECT_EQ(NamesUnder("sticky"), std::vector<std::string>{"VELTRANE.INI"});
}

TEST_F(SaveRightsTest, ADirectoryThatCannotBeOpenedForItsFlushDoesNotFailTheSave) {
  NeedRoot();
  // Write and search but no read: the rename works, opening the directory does not.
  const std::string where = Directory("wx", Nobody, Nobody, 0333);
  WriteFile("wx/VELTRANE.INI", ShortOld);
  Own("wx/VELTRANE.INI", Nobody, Nobody, 0644);
  EXPECT_EQ(Save(where, true), 0);
  EXPECT_EQ(ReadFile("wx/VELTRANE.INI"), new_bytes_);
}

TEST_F(SaveRightsTest, AHardLinkedFileIsRewrittenThroughEveryName) {
  WriteFile("VELTRANE.INI", ShortOld);
  ASSERT_EQ(::link("VELTRANE.INI", "other.ini"), 0);
  EXPECT_EQ(Save(directory_.Path(), false), 0);
  EXPECT_EQ(ReadFile("VELTRANE.INI"), new_bytes_);
  EXPECT_EQ(ReadFile("other.ini"), new_bytes_) << "the other name sees the new content";
  EXPECT_EQ(StatOf("VELTRANE.INI").st_nlink, 2u);
  EXPECT_EQ(NamesUnder("."), (std::vector<std::string>{"VELTRANE.INI", "other.ini"}));
}

TEST_F(SaveRightsTest, AFileMountedOnItsOwnIsRewrittenInPlace) {
  WriteFile("real.ini", ShortOld);
  WriteFile("VELTRANE.INI", "");
  if (::mount("real.ini", "VELTRANE.INI", nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here (" << std::strerror(errno)
                 << "): needs root and the right to mount";
  }
  EXPECT_EQ(Save(directory_.Path(), false), 0);  // the rename meets EBUSY
  EXPECT_EQ(ReadFile("VELTRANE.INI"), new_bytes_);
  EXPECT_EQ(::umount2("VELTRANE.INI", MNT_DETACH), 0) << std::strerror(errno);
  EXPECT_EQ(ReadFile("real.ini"), new_bytes_);
  EXPECT_EQ(NamesUnder("."), (std::vector<std::string>{"VELTRANE.INI", "real.ini"}));
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char value[4096];
  ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

bool RunCommand(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

TEST_F(SaveRightsTest, TheNewFileGetsTheOldOnesAclAndAttributesAndNoneInherited) {
  if (!RunCommand("command -v setfacl >/dev/null")) {
    GTEST_SKIP() << "needs setfacl (Debian package acl; ./test-all installs it)";
  }
  // New files in this directory inherit an ACL that gives the group write permission.
  std::filesystem::create_directory("acl");
  ASSERT_TRUE(RunCommand("setfacl -d -m u::rw,g::rw,o::r,u:4343:rw acl"));
  WriteFile("acl/VELTRANE.INI", ShortOld);
  ASSERT_EQ(::chmod("acl/VELTRANE.INI", 0640), 0);
  ASSERT_TRUE(RunCommand("setfacl -b -m u:4343:rw,g::r,m::rw acl/VELTRANE.INI"));
  if (::lsetxattr("acl/VELTRANE.INI", "user.zelkora.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user extended attributes here (" << std::strerror(errno) << ")";
  }
  WriteFile("acl/plain.ini", ShortOld);
  ASSERT_TRUE(RunCommand("setfacl -b acl/plain.ini"));
  ASSERT_EQ(::chmod("acl/plain.ini", 0644), 0);

  const auto acl = Attribute("acl/VELTRANE.INI", "system.posix_acl_access");
  ASSERT_TRUE(acl.has_value());
  const mode_t mode = StatOf("acl/VELTRANE.INI").st_mode & 07777;
  const ino_t inode = StatOf("acl/VELTRANE.INI").st_ino;
  EXPECT_EQ(Save(directory_.Path() + "/acl", false), 0);
  EXPECT_NE(StatOf("acl/VELTRANE.INI").st_ino, inode) << "replaced by a rename";
  EXPECT_EQ(Attribute("acl/VELTRANE.INI", "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute("acl/VELTRANE.INI", "user.zelkora.note"), "kept");
  EXPECT_EQ(StatOf("acl/VELTRANE.INI").st_mode & 07777, mode);

  // A file without an ACL loses the one the new file inherited, and keeps its mode.
  ASSERT_EQ(::rename("acl/plain.ini", "acl/VELTRANE.INI"), 0);
  EXPECT_EQ(Save(directory_.Path() + "/acl", false), 0);
  EXPECT_EQ(Attribute("acl/VELTRANE.INI", "system.posix_acl_access"), std::nullopt);
  EXPECT_EQ(Attribute("acl/VELTRANE.INI", "user.zelkora.note"), std::nullopt);
  EXPECT_EQ(StatOf("acl/VELTRANE.INI").st_mode & 07777, 0644u);
  EXPECT_EQ(NamesUnder("acl"), std::vector<std::string>{"VELTRANE.INI"});
}

}  // namespace
}  // namespace zelkora
