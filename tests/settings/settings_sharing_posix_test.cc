// Saving on a machine shared with other users, on real files: a link another user planted in
// a sticky directory, a temporary file that nobody else may open until it is complete,
// signals that wait for a save once begun, in-place rewrites that a lock keeps apart, and a
// read-only directory holding a writable file. Cases with another user run it as uid 65534
// in a child (so they need root); cases with a mount need the right to mount. Each skips and
// says why otherwise. Children are driven by states (pipes, /proc), never by time.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "settings/file_system.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "support/memory_file_system.h"
#include "support/running_process.h"
#include "support/settings_text.h"
#include "support/stop_of.h"
#include "support/temp_directory.h"

namespace zelkora {
namespace {

constexpr unsigned Nobody = 65534;
constexpr unsigned OtherUser = 4343;

const std::string OldBytes = NumberedLines(33, "OLD SETTINGS ");
const std::string NewBytes = FormatSettings(NumberedState("NEW ").SettingsLines);

void Own(const std::string& path, unsigned owner, unsigned group, unsigned mode) {
  ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
  if ((StatOf(path).st_mode & S_IFMT) != S_IFLNK) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
}

std::vector<std::string> Temporaries(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : NamesUnder(directory)) {
    if (name.ends_with(".tmp")) names.push_back(directory + "/" + name);
  }
  return names;
}

// Runs `body` in a child; its exit status, or 128 + N when signal N ended it.
int InChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) std::_Exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The error number a save of NumberedState("NEW ") in `directory` stopped with; 0 when it
// completed.
int SaveIn(const std::string& directory) {
  return InChild([&] {
    if (::chdir(directory.c_str()) != 0) return 253;
    auto files = MakeFileSystem();
    return StopOf([&] { SaveSettings(NumberedState("NEW "), *files, RunningProcess()); })
        .value_or(0);
  });
}

int LoadIn(const std::string& directory) {
  return InChild([&] {
    if (::chdir(directory.c_str()) != 0) return 253;
    auto files = MakeFileSystem();
    SetupState state;
    return StopOf([&] { LoadSettings(state, *files, RunningProcess()); }).value_or(0);
  });
}

// Whether uid and gid 65534 can open `path` for reading or for writing (254: could not
// become that user).
bool NobodyCanOpen(const std::string& path) {
  int status = InChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
      return 254;
    }
    for (int flags : {O_RDONLY, O_WRONLY}) {
      int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
      if (fd >= 0) return 1;
    }
    return 0;
  });
  EXPECT_NE(status, 254) << "could not become uid 65534";
  return status == 1;
}

class SharingTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp makes the directory 0700: another user must be able to pass through it.
    ASSERT_EQ(::chmod(directory_.Path().c_str(), 0755), 0);
  }

  std::string In(const std::string& name) const { return directory_.Path() + "/" + name; }

  TempDirectory directory_;
  std::unique_ptr<FileSystem> posix_ = MakeFileSystem();
};

TEST_F(SharingTest, ALinkAnotherUserPlantedInAStickyDirectoryIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user (uid 65534)";
  // Root's own file in a directory only root may enter, and a sticky directory that anyone
  // may write, owned by another user.
  std::filesystem::create_directory("victim");
  Own("victim", 0, 0, 0700);
  WriteFile("victim/secret", "root's own file\n");
  Own("victim/secret", 0, 0, 0644);
  std::filesystem::create_directory("shared");
  Own("shared", OtherUser, OtherUser, 01777);
  std::filesystem::create_directory("conf");
  std::filesystem::create_directory("plain");

  struct Case {
    const char* name;
    std::string link_target;
    unsigned link_owner;
    bool followed;
  };
  const Case cases[] = {
      {"planted by another user, to an existing file", In("victim/secret"), Nobody, false},
      {"planted by another user, to a name that does not exist", In("victim/new.ini"), Nobody,
       false},
      {"owned by the user who runs the save", In("conf/real.ini"), 0, true},
      {"owned by the directory's owner", In("conf/real.ini"), OtherUser, true},
  };
  for (const Case& c : cases) {
    WriteFile("conf/real.ini", OldBytes);
    std::filesystem::remove("shared/VELTRANE.INI");
    std::filesystem::create_symlink(c.link_target, "shared/VELTRANE.INI");
    Own("shared/VELTRANE.INI", c.link_owner, c.link_owner, 0);
    EXPECT_EQ(LoadIn(In("shared")), c.followed ? 0 : 75) << c.name;
    EXPECT_EQ(SaveIn(In("shared")), c.followed ? 0 : 75) << c.name;
    EXPECT_EQ(ReadFile("victim/secret"), "root's own file\n") << c.name;
    EXPECT_EQ(StatOf("victim/secret").st_mode & 07777, 0644u) << c.name;
    EXPECT_EQ(NamesUnder("victim"), std::vector<std::string>{"secret"}) << c.name;
    EXPECT_EQ(NamesUnder("shared"), std::vector<std::string>{"VELTRANE.INI"}) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink("shared/VELTRANE.INI")) << c.name;
    EXPECT_EQ(ReadFile("conf/real.ini"), c.followed ? NewBytes : OldBytes) << c.name;
  }

  // At every hop: root's own link in a plain directory leads through a planted one.
  std::filesystem::remove("shared/VELTRANE.INI");
  std::filesystem::create_symlink(In("victim/secret"), "shared/hop");
  Own("shared/hop", Nobody, Nobody, 0);
  std::filesystem::create_symlink("../shared/hop", "plain/VELTRANE.INI");
  EXPECT_EQ(LoadIn(In("plain")), 75);
  EXPECT_EQ(SaveIn(In("plain")), 75);
  EXPECT_EQ(ReadFile("victim/secret"), "root's own file\n");
  EXPECT_EQ(NamesUnder("victim"), std::vector<std::string>{"secret"});
  EXPECT_EQ(NamesUnder("plain"), std::vector<std::string>{"VELTRANE.INI"});

  // The same link in a directory that is not sticky is followed as before.
  std::filesystem::create_symlink(In("conf/real.ini"), "conf/VELTRANE.INI");
  Own("conf/VELTRANE.INI", Nobody, Nobody, 0);
  EXPECT_EQ(SaveIn(In("conf")), 0);
  EXPECT_EQ(ReadFile("conf/real.ini"), NewBytes);
}

// Looks at every temporary file at every step of a save: its mode is private and uid 65534
// can open it neither for reading nor for writing until the step that gives its mode.
class TemporaryWatch {
 public:
  explicit TemporaryWatch(const std::string& directory) : directory_(directory) {}

  void Look(const std::string& step, bool after) {
    mode_given_ |= step == "ChangeMode" && after;
    for (const std::string& path : Temporaries(directory_)) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) continue;
      ++looks_;
      if (mode_given_) continue;
      EXPECT_EQ(st.st_mode & 0077, 0u) << step << (after ? " after" : " before") << ": " << path;
      EXPECT_FALSE(NobodyCanOpen(path)) << step << (after ? " after" : " before") << ": " << path;
    }
  }
  int Looks() const { return looks_; }

 private:
  std::string directory_;
  bool mode_given_ = false;
  int looks_ = 0;
};

TEST_F(SharingTest, NoOtherUserOpensTheTemporaryFileBeforeItIsComplete) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user (uid 65534)";
  struct Case {
    const char* name;
    std::optional<unsigned> old_mode;  // nothing: no file yet
    mode_t umask;
    bool hard_link;
    unsigned final_mode;
  };
  const Case cases[] = {
      {"another user's 0600 file, umask 022", 0600, 022, false, 0600},
      {"another user's 0600 file, umask 000", 0600, 0, false, 0600},
      {"a new file, umask 022", std::nullopt, 022, false, 0644},
      {"a hard-linked 0660 file (the copy beside it)", 0660, 0, true, 0660},
  };
  for (const Case& c : cases) {
    directory_.Empty();
    if (c.old_mode) {
      WriteFile("VELTRANE.INI", OldBytes);
      Own("VELTRANE.INI", OtherUser, OtherUser, *c.old_mode);
      if (c.hard_link) {
        ASSERT_EQ(::link("VELTRANE.INI", "other.ini"), 0);
      }
    }
    TemporaryWatch watch(directory_.Path());
    FaultyFileSystem files(*posix_);
    files.SetWriteLimit(200);
    files.SetHook([&](int, const std::string& step, bool after) { watch.Look(step, after); });
    const mode_t saved_umask = ::umask(c.umask);
    EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), files, files.ProcessSeam()); }),
              std::nullopt)
        << c.name;
    ::umask(saved_umask);
    EXPECT_GT(watch.Looks(), 5) << c.name << ": the temporary file was looked at";
    EXPECT_EQ(ReadFile("VELTRANE.INI"), NewBytes) << c.name;
    struct stat after = StatOf("VELTRANE.INI");
    EXPECT_EQ(after.st_mode & 07777, c.final_mode) << c.name;
    EXPECT_EQ(after.st_uid, c.old_mode ? OtherUser : 0u) << c.name;
    EXPECT_TRUE(Temporaries(directory_.Path()).empty()) << c.name;
  }
}

// A pipe for a child to say it reached a state, and one for the parent to let it go on.
struct Handshake {
  int ToParent[2];
  int ToChild[2];
  Handshake() {
    EXPECT_EQ(::pipe(ToParent), 0);
    EXPECT_EQ(::pipe(ToChild), 0);
  }
  ~Handshake() {
    for (int fd : {ToParent[0], ToParent[1], ToChild[0], ToChild[1]}) ::close(fd);
  }
  // In the child: says so, and waits for the parent.
  void Reached() {
    char c = 'r';
    EXPECT_EQ(::write(ToParent[1], &c, 1), 1);
    while (::read(ToChild[0], &c, 1) < 0 && errno == EINTR) {
    }
  }
  // In the parent: false when the child ended first.
  bool AwaitChild() {
    char c = 0;
    ssize_t got;
    while ((got = ::read(ToParent[0], &c, 1)) < 0 && errno == EINTR) {
    }
    return got == 1;
  }
  void Release() {
    char c = 'g';
    EXPECT_EQ(::write(ToChild[1], &c, 1), 1);
  }
};

enum class Route { Rename, InPlaceRefused, InPlaceHardLinked };

const char* NameOf(Route route) {
  switch (route) {
    case Route::Rename:
      return "rename";
    case Route::InPlaceRefused:
      return "in place, directory refuses new files";
    case Route::InPlaceHardLinked:
      return "in place, hard links";
  }
  return "";
}

void Prepare(const TempDirectory& directory, Route route) {
  directory.Empty();
  WriteFile("VELTRANE.INI", OldBytes);
  if (route == Route::InPlaceHardLinked) {
    ASSERT_EQ(::link("VELTRANE.INI", "other.ini"), 0);
  }
}

// When a save's child stops to say where it is: given the steps so far, the last one next.
using StepTest = std::function<bool(const std::vector<std::string>& steps)>;

// The first step whose name starts with `name`.
StepTest At(const char* name) {
  return [name](const std::vector<std::string>& steps) { return steps.back().starts_with(name); };
}

// The first write of an in-place rewrite, after its read back (and after the copy beside it).
StepTest AtRewrite() {
  return [](const std::vector<std::string>& steps) {
    return steps.back() == "Write" && std::find(steps.begin(), steps.end(), "Read") != steps.end();
  };
}

// Forks a child that saves NumberedState(text) by `route`, in a process group of its own (so
// that a stop is not dropped as in an orphaned group), and calls reached() in it before the
// first step that `when` picks.
pid_t StartSave(Route route, const StepTest& when, const std::function<void()>& reached,
                const std::string& text = "NEW ") {
  pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    const rlimit no_core{0, 0};  // SIGQUIT would leave a core file here
    ::setrlimit(RLIMIT_CORE, &no_core);
    auto posix = MakeFileSystem();
    RefusingFileSystem refusing(*posix);
    FaultyFileSystem files(
        route == Route::InPlaceRefused ? static_cast<FileSystem&>(refusing) : *posix,
        &RunningProcess());
    files.SetWriteLimit(100);  // many writes, so that a signal lands inside the save
    bool done = false;
    files.SetHook([&](int, const std::string&, bool after) {
      if (!after && !done && when(files.Steps())) {
        done = true;
        reached();
      }
    });
    std::_Exit(
        StopOf([&] { SaveSettings(NumberedState(text), files, files.ProcessSeam()); }).value_or(0));
  }
  return child;
}

TEST_F(SharingTest, ASignalDuringTheSaveTakesEffectOnceTheSaveHasEnded) {
  // SIGINT with its default action, as in a script form; SIGUSR1, SIGALRM and a real-time
  // signal, which once ended a save half done.
  for (Route route : {Route::Rename, Route::InPlaceRefused, Route::InPlaceHardLinked}) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGALRM, SIGRTMIN + 1}) {
      Prepare(directory_, route);
      Handshake handshake;
      pid_t child = StartSave(route, At("Write"), [&] { handshake.Reached(); });
      ASSERT_TRUE(handshake.AwaitChild());
      ASSERT_EQ(::kill(child, sig), 0);  // pending from here on: the save holds it
      handshake.Release();
      int status = 0;
      ::waitpid(child, &status, 0);
      const std::string where = std::string(NameOf(route)) + ", " + strsignal(sig);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << where << ": " << status;
      EXPECT_EQ(ReadFile("VELTRANE.INI"), NewBytes) << where;
      if (route == Route::InPlaceHardLinked) {
        EXPECT_EQ(ReadFile("other.ini"), NewBytes) << where;
      }
      EXPECT_TRUE(Temporaries(".").empty()) << where;
    }
  }
}

TEST_F(SharingTest, AStopOrAnInterruptDuringTheSaveWaitsAndASignalBeforeItTouchesNothing) {
  for (Route route : {Route::Rename, Route::InPlaceRefused}) {
    const std::string where = NameOf(route);
    // A stop: the process stops once the save has ended, the new file whole, and goes on.
    {
      Prepare(directory_, route);
      Handshake handshake;
      pid_t child = StartSave(route, At("Write"), [&] { handshake.Reached(); });
      ASSERT_TRUE(handshake.AwaitChild());
      ASSERT_EQ(::kill(child, SIGTSTP), 0);
      handshake.Release();
      int status = 0;
      ::waitpid(child, &status, WUNTRACED);
      EXPECT_TRUE(WIFSTOPPED(status)) << where << ": " << status;
      EXPECT_EQ(ReadFile("VELTRANE.INI"), NewBytes) << where << ": stopped after the save";
      EXPECT_TRUE(Temporaries(".").empty()) << where;
      ::kill(child, SIGCONT);
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where << ": " << status;
    }
    // An interrupt only wakes the calls it meets: the save goes on to its end.
    {
      Prepare(directory_, route);
      Handshake handshake;
      pid_t child = StartSave(route, At("Write"), [&] {
        struct sigaction action {};
        action.sa_handler = [](int) {};  // no SA_RESTART: the calls after it meet EINTR
        ::sigaction(SIGINT, &action, nullptr);
        handshake.Reached();
      });
      ASSERT_TRUE(handshake.AwaitChild());
      ASSERT_EQ(::kill(child, SIGINT), 0);
      handshake.Release();
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where << ": " << status;
      EXPECT_EQ(ReadFile("VELTRANE.INI"), NewBytes) << where;
      EXPECT_TRUE(Temporaries(".").empty()) << where;
    }
    // Before the save's first change on disk nothing holds a signal.
    {
      Prepare(directory_, route);
      Handshake handshake;
      pid_t child = StartSave(route, At("LinkStatus"), [&] { handshake.Reached(); });
      ASSERT_TRUE(handshake.AwaitChild());
      ASSERT_EQ(::kill(child, SIGTERM), 0);
      handshake.Release();
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << where << ": " << status;
      EXPECT_EQ(ReadFile("VELTRANE.INI"), OldBytes) << where;
      EXPECT_EQ(NamesUnder("."), std::vector<std::string>{"VELTRANE.INI"}) << where;
    }
  }
}

// Whether another process, asking for a lock of `type` on `path`, finds one in its way:
// F_RDLCK or F_WRLCK for the lock it meets, F_UNLCK for none.
int LockSeenFromOutside(const std::string& path, short type) {
  return InChild([&] {
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return 250;
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return 251;
    return static_cast<int>(lock.l_type);
  });
}

// Holds a lock of `type` on `path` from another process until Release: an open-file lock, or
// with `command` F_SETLK a process's record lock (as lockf and Python's fcntl.lockf take).
class LockHolder {
 public:
  LockHolder(const std::string& path, short type, int command = F_OFD_SETLK) {
    child_ = ::fork();
    if (child_ == 0) {
      int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      if (fd < 0 || ::fcntl(fd, command, &lock) != 0) std::_Exit(1);
      handshake_.Reached();
      std::_Exit(0);
    }
    held_ = handshake_.AwaitChild();
  }
  ~LockHolder() { Release(); }
  bool Held() const { return held_; }
  pid_t Pid() const { return child_; }
  void Release() {
    if (child_ <= 0) return;
    handshake_.Release();
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  Handshake handshake_;
  pid_t child_ = -1;
  bool held_ = false;
};

TEST_F(SharingTest, AnInPlaceRewriteHoldsAnExclusiveLockAndLoadingNone) {
  // Seen by a second process while the save, or the load, reads the file.
  for (Route route : {Route::InPlaceRefused, Route::InPlaceHardLinked}) {
    Prepare(directory_, route);
    RefusingFileSystem refusing(*posix_);
    FaultyFileSystem files(route == Route::InPlaceRefused ? static_cast<FileSystem&>(refusing)
                                                          : *posix_);
    std::vector<int> seen;
    files.SetHook([&](int, const std::string& step, bool after) {
      if (!after && step == "Read") seen.push_back(LockSeenFromOutside("VELTRANE.INI", F_RDLCK));
    });
    SaveSettings(NumberedState("NEW "), files, files.ProcessSeam());
    ASSERT_FALSE(seen.empty());
    for (int type : seen) EXPECT_EQ(type, F_WRLCK) << NameOf(route);
    EXPECT_EQ(LockSeenFromOutside("VELTRANE.INI", F_WRLCK), F_UNLCK) << "released at the end";
  }
  {
    FaultyFileSystem files(*posix_);
    std::vector<int> seen;
    files.SetHook([&](int, const std::string& step, bool after) {
      if (!after && step == "Read") seen.push_back(LockSeenFromOutside("VELTRANE.INI", F_WRLCK));
    });
    SetupState state;
    LoadSettings(state, files, files.ProcessSeam());
    ASSERT_FALSE(seen.empty());
    for (int type : seen) EXPECT_EQ(type, F_UNLCK) << "the load takes no lock";
  }
}

TEST_F(SharingTest, OnlyAWriteLockKeepsTheRewriteOutAndNoReaderHoldsItUp) {
  WriteFile("VELTRANE.INI", OldBytes);
  FileHandle handle(*posix_);
  ASSERT_EQ(posix_->OpenForRewriting("VELTRANE.INI", handle.Receive()), 0);
  // Another's write lock: the wait ends at its limit; once let go, the lock is had.
  {
    LockHolder writer("VELTRANE.INI", F_WRLCK);
    ASSERT_TRUE(writer.Held());
    EXPECT_EQ(posix_->Lock(handle.Get(), 50), EAGAIN);
    writer.Release();
    EXPECT_EQ(posix_->Lock(handle.Get(), 50), 0);
    ASSERT_EQ(handle.Close(), 0);
  }
  // Read locks of either kind, held past the wait: the rewrite goes on.
  for (int command : {F_OFD_SETLK, F_SETLK}) {
    LockHolder reader("VELTRANE.INI", F_RDLCK, command);
    ASSERT_TRUE(reader.Held());
    ASSERT_EQ(posix_->OpenForRewriting("VELTRANE.INI", handle.Receive()), 0);
    EXPECT_EQ(posix_->Lock(handle.Get(), 50), 0) << command;
  }
  // And a whole in-place save past another's read lock, as the uid 65534 holder did.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user (uid 65534)";
  Prepare(directory_, Route::InPlaceRefused);
  Own(In("VELTRANE.INI"), Nobody, Nobody, 0666);
  pid_t child = -1;
  Handshake handshake;
  child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
      std::_Exit(1);
    }
    int fd = ::open("VELTRANE.INI", O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) std::_Exit(1);
    handshake.Reached();
    std::_Exit(0);
  }
  ASSERT_TRUE(handshake.AwaitChild());
  RefusingFileSystem refusing(*posix_);
  EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), refusing, RunningProcess()); }),
            std::nullopt);
  EXPECT_EQ(ReadFile("VELTRANE.INI"), NewBytes);
  handshake.Release();
  ::waitpid(child, nullptr, 0);
}

TEST_F(SharingTest, ALockThatCannotBeHadStopsWith70AndNoLocksAtAllAreNoFailure) {
  struct Case {
    int error;
    std::optional<int> number;  // nothing: the run goes on without a lock
  };
  const Case cases[] = {
      {EAGAIN, 70}, {ENOLCK, std::nullopt}, {EOPNOTSUPP, std::nullopt}, {EINVAL, 75}, {EIO, 25}};
  for (const Case& c : cases) {
    for (bool hard_link : {false, true}) {
      MemoryFileSystem probe(OldBytes);
      if (hard_link) probe.SetHardLink("other.ini", "VELTRANE.INI");
      probe.SetDirectoryWritable(hard_link);
      SaveSettings(NumberedState("NEW "), probe, probe.ProcessSeam());
      const auto& steps = probe.Steps();
      const int lock =
          static_cast<int>(std::find(steps.begin(), steps.end(), "Lock") - steps.begin() + 1);
      ASSERT_LE(lock, probe.StepCount());

      MemoryFileSystem files(OldBytes);
      if (hard_link) files.SetHardLink("other.ini", "VELTRANE.INI");
      files.SetDirectoryWritable(hard_link);
      files.FailStep(lock, c.error);
      EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), files, files.ProcessSeam()); }),
                c.number)
          << c.error << (hard_link ? " hard link" : " refusing");
      EXPECT_EQ(files.File(), c.number ? OldBytes : NewBytes) << c.error;
      EXPECT_EQ(files.Names().size(), hard_link ? 2u : 1u) << c.error << ": no copy left";
    }
  }
}

TEST_F(SharingTest, ASignalEndsASaveThatWaitsForTheLockAndTouchesNothing) {
  Prepare(directory_, Route::InPlaceRefused);
  LockHolder holder("VELTRANE.INI", F_WRLCK);
  ASSERT_TRUE(holder.Held());
  Handshake handshake;
  pid_t child = StartSave(Route::InPlaceRefused, At("Lock"), [&] { handshake.Reached(); });
  ASSERT_TRUE(handshake.AwaitChild());
  handshake.Release();
  // Until the child waits between its tries for the lock (its first word in
  // /proc/PID/syscall), within a bound.
  const std::string syscall_file = "/proc/" + std::to_string(child) + "/syscall";
  bool waiting = false;
  for (int look = 0; look < 100000 && !waiting; ++look) {
    std::ifstream file(syscall_file);
    long number = -1;
    waiting = (file >> number) && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
    if (!waiting) ::usleep(100);
  }
  EXPECT_TRUE(waiting) << "the save never waited for the lock";
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadFile("VELTRANE.INI"), OldBytes);
  EXPECT_EQ(NamesUnder("."), std::vector<std::string>{"VELTRANE.INI"});
}

TEST_F(SharingTest, TwoInPlaceSavesAtOnceLeaveOneOfTheirFilesWhole) {
  // The first save stops inside its rewrite until the second has reached its lock; without
  // the lock the second would write into the first one's half-written file.
  const std::string longer(60, 'L');
  for (Route route : {Route::InPlaceRefused, Route::InPlaceHardLinked}) {
    for (bool longer_first : {true, false}) {
      Prepare(directory_, route);
      const std::string first_text = longer_first ? longer : "S";
      const std::string second_text = longer_first ? "S" : longer;
      Handshake first_in;   // the first save is inside its rewrite
      Handshake second_at;  // the second save is at its lock
      pid_t first = StartSave(
          route, AtRewrite(),
          [&] {
            char c = 'r';
            EXPECT_EQ(::write(first_in.ToParent[1], &c, 1), 1);
            // On once the second is at its lock.
            while (::read(second_at.ToParent[0], &c, 1) < 0 && errno == EINTR) {
            }
          },
          first_text);
      ASSERT_TRUE(first_in.AwaitChild());
      pid_t second = StartSave(
          route, At("Lock"),
          [&] {
            char c = 'r';
            EXPECT_EQ(::write(second_at.ToParent[1], &c, 1), 1);
          },
          second_text);
      int first_status = 0;
      int second_status = 0;
      ::waitpid(first, &first_status, 0);
      ::waitpid(second, &second_status, 0);
      const std::string where =
          std::string(NameOf(route)) + (longer_first ? ", longer first" : ", shorter first");
      EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0) << where;
      EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0) << where;
      EXPECT_EQ(ReadFile("VELTRANE.INI"), FormatSettings(NumberedState(second_text).SettingsLines))
          << where << ": the last save's file, whole";
      SetupState loaded;
      EXPECT_EQ(StopOf([&] { LoadSettings(loaded, *posix_, RunningProcess()); }), std::nullopt)
          << where;
      EXPECT_TRUE(Temporaries(".").empty()) << where;
    }
  }
}

TEST_F(SharingTest, AWritableFileMountedInAReadOnlyDirectoryIsRewrittenInPlace) {
  std::filesystem::create_directory("ro");
  if (::mount("tmpfs", "ro", "tmpfs", 0, "size=64k,mode=0755") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "): needs root and the right to mount";
  }
  WriteFile("ro/VELTRANE.INI", "");
  WriteFile("real.ini", OldBytes);
  ASSERT_EQ(::mount(In("real.ini").c_str(), "ro/VELTRANE.INI", nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, "ro", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  int fd = ::open("ro/other", O_CREAT | O_WRONLY, 0644);
  EXPECT_LT(fd, 0) << "the directory is read-only";
  EXPECT_EQ(errno, EROFS);
  if (fd >= 0) ::close(fd);

  EXPECT_EQ(SaveIn(In("ro")), 0);
  EXPECT_EQ(ReadFile("ro/VELTRANE.INI"), NewBytes);
  EXPECT_EQ(::umount2("ro/VELTRANE.INI", MNT_DETACH), 0) << std::strerror(errno);
  EXPECT_EQ(::umount2("ro", MNT_DETACH), 0) << std::strerror(errno);
  EXPECT_EQ(ReadFile("real.ini"), NewBytes);
}

}  // namespace
}  // namespace zelkora

namespace zelkora {
namespace {

// Becomes uid and gid 65534; false when it could not.
bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

TEST_F(SharingTest, TheLoadNeverReadsAFileSwappedInAfterItsWalk) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user (uid 65534)";
  std::filesystem::create_directory("victim");
  Own("victim", 0, 0, 0700);
  WriteFile("victim/secret", NumberedLines(33, "SECRET "));
  Own("victim/secret", 0, 0, 0600);
  std::filesystem::create_directory("shared");
  Own("shared", 0, 0, 01777);
  // uid 65534 swaps its own file with its own link to root's secret, as fast as it can.
  auto* swaps = static_cast<std::atomic<long>*>(::mmap(nullptr, sizeof(std::atomic<long>),
                                                       PROT_READ | PROT_WRITE,
                                                       MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(swaps, MAP_FAILED);
  new (swaps) std::atomic<long>(0);
  Handshake handshake;
  pid_t swapper = ::fork();
  if (swapper == 0) {
    if (!BecomeNobody() || ::chdir(In("shared").c_str()) != 0) std::_Exit(1);
    WriteFile("VELTRANE.INI", NumberedLines(33, "NOBODY "));
    if (::symlink(In("victim/secret").c_str(), "bait") != 0) std::_Exit(1);
    handshake.Reached();
    for (;;) {
      if (::syscall(SYS_renameat2, AT_FDCWD, "VELTRANE.INI", AT_FDCWD, "bait", RENAME_EXCHANGE) ==
          0) {
        ++*swaps;
      }
    }
  }
  ASSERT_TRUE(handshake.AwaitChild());
  handshake.Release();
  // Racing from here on (unless the swapper ended).
  while (swaps->load() < 100 && ::waitpid(swapper, nullptr, WNOHANG) == 0) ::sched_yield();
  ASSERT_GE(swaps->load(), 100) << "the swapper did not swap";
  ASSERT_EQ(::chdir(In("shared").c_str()), 0);
  // Each load reads 65534's own file, or stops: 75 for the link or a file not the one
  // walked to, 70 for a file renamed (its status changed) at every read.
  std::map<int, int> outcomes;  // error number (0: read) -> loads
  for (int attempt = 0; attempt < 2000; ++attempt) {
    SetupState state;
    const std::optional<int> stop = StopOf([&] { LoadSettings(state, *posix_, RunningProcess()); });
    EXPECT_NE(state.SettingsLines[1], "SECRET 0") << "attempt " << attempt;
    if (!stop) {
      EXPECT_EQ(state.SettingsLines[1], "NOBODY 0");
    }
    EXPECT_TRUE(!stop || stop == 75 || stop == 70) << *stop;
    ++outcomes[stop.value_or(0)];
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  ASSERT_EQ(::chdir(directory_.Path().c_str()), 0);
  std::printf("read %d, 75: %d, 70: %d, swaps %ld\n", outcomes[0], outcomes[75], outcomes[70],
              swaps->load());
  ::munmap(swaps, sizeof(std::atomic<long>));
}

TEST_F(SharingTest, TemporaryNamesAnotherUserPlantedStopNoSave) {
  // Every name of the pid-numbered scheme, and 10,000 of the random one.
  std::vector<std::string> planted;
  for (int n = 0; n < 100; ++n) {
    planted.push_back("VELTRANE.INI." + std::to_string(::getpid()) + "-" + std::to_string(n) +
                      ".tmp");
  }
  std::mt19937_64 numbers(25);
  for (int n = 0; n < 10000; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "VELTRANE.INI.%016llx.tmp",
                  static_cast<unsigned long long>(numbers()));
    planted.push_back(name);
  }
  const bool as_nobody = ::geteuid() == 0;
  for (const std::string& name : planted) {
    WriteFile(name, "planted");
    if (as_nobody) Own(name, Nobody, Nobody, 0644);
  }
  WriteFile("VELTRANE.INI", OldBytes);
  for (bool in_place : {false, true}) {
    if (in_place) {  // with a copy beside it
      ASSERT_EQ(::link("VELTRANE.INI", "other.ini"), 0);
    }
    EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), *posix_, RunningProcess()); }),
              std::nullopt);
    EXPECT_EQ(ReadFile("VELTRANE.INI"), NewBytes);
    std::vector<std::string> names = NamesUnder(".");
    EXPECT_EQ(names.size(), planted.size() + (in_place ? 2 : 1)) << "none removed, none left";
    for (const std::string& name : {planted.front(), planted.back()}) {
      EXPECT_EQ(ReadFile(name), "planted") << name;
      if (as_nobody) {
        EXPECT_EQ(StatOf(name).st_uid, Nobody);
      }
    }
  }
}

TEST_F(SharingTest, AWritePastTheFileSizeLimitIsDiskFullAndKeepsTheOldFile) {
  // ulimit -f 2: 2,048 bytes; the new file is larger, the old one smaller.
  SetupState large = NumberedState(std::string(100, 'N'));
  for (Route route : {Route::Rename, Route::InPlaceRefused}) {
    Prepare(directory_, route);
    const int status = InChild([&] {
      ::signal(SIGXFSZ, SIG_DFL);
      auto process = MakeProcess();
      const rlimit limit{2048, 2048};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 252;
      RefusingFileSystem refusing(*posix_);
      FileSystem& files = route == Route::InPlaceRefused ? refusing : *posix_;
      return StopOf([&] { SaveSettings(large, files, *process); }).value_or(0);
    });
    EXPECT_EQ(status, 61) << NameOf(route);
    EXPECT_EQ(ReadFile("VELTRANE.INI"), OldBytes) << NameOf(route);
    EXPECT_EQ(NamesUnder("."), std::vector<std::string>{"VELTRANE.INI"}) << NameOf(route);
  }
}

TEST_F(SharingTest, AHardLinkInAStickyDirectoryThatAnyoneMayWriteIsNeitherReadNorWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own a shared directory";
  // As another user may link root's file there when protected_hardlinks is 0.
  std::filesystem::create_directory("shared");
  Own("shared", 0, 0, 01777);
  WriteFile("shared/secret", NumberedLines(33, "SECRET "));
  Own("shared/secret", 0, 0, 0600);
  ASSERT_EQ(::link(In("shared/secret").c_str(), In("shared/VELTRANE.INI").c_str()), 0);
  EXPECT_EQ(LoadIn(In("shared")), 75);
  EXPECT_EQ(SaveIn(In("shared")), 75);
  EXPECT_EQ(ReadFile("shared/secret"), NumberedLines(33, "SECRET "));
  EXPECT_EQ(NamesUnder("shared"), (std::vector<std::string>{"VELTRANE.INI", "secret"}));
}

}  // namespace
}  // namespace zelkora
