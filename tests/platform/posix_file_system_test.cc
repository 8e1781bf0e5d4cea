// Loading and saving VELTRANE.INI on real files: names that are no ordinary file, links,
// permissions, large and odd contents, and a full file system.
#include "settings/file_system.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include "console/program_end.h"
#include "platform/backends.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "support/memory_file_system.h"
#include "support/running_process.h"
#include "support/settings_text.h"
#include "support/stop_of.h"
#include "support/temp_directory.h"

namespace zelkora {
namespace {

// Slot 1 gets a marker first, so a load that returned without touching the values could not pass
// for one that found no file: the image would still hold "not loaded" and differ from an empty
// SettingsImage.
SettingsImage LoadFrom(FileSystem& files) {
  SetupState state;
  state.SettingsLines[1] = "not loaded";
  LoadSettings(state, files, RunningProcess());
  return state.SettingsLines;
}

class RealFileTest : public testing::Test {
 protected:
  // Declared before files_, so it is built first and destroyed last. The tests name their files
  // relative to the current directory, so they count on being inside this one.
  TempDirectory directory_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem();
};

// Binding creates the name in the file system, and closing the descriptor does not remove it, so a
// socket without a listener stays for the test. The path must fit in sun_path with its terminating
// null.
void MakeSocket(const char* path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST_F(RealFileTest, NamesThatAreNoOrdinaryFileLoadAsNoFileAndAreNeverReplaced) {
  struct Case {
    const char* name;
    std::function<void()> make;
    // nullopt means that the save must succeed and leave VELTRANE.INI readable with the new
    // values.
    std::optional<int> save;  // the save's error number
  };
  // What exists under the name but is no regular file stops the save with 75, while a name that
  // leads to nothing lets it create the file. The dangling link must stay last, because the checks
  // after the loop look at what it left.
  const Case cases[] = {
      {"a directory", [] { std::filesystem::create_directory("VELTRANE.INI"); }, 75},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("VELTRANE.INI", 0644), 0); }, 75},
      {"a socket", [] { MakeSocket("VELTRANE.INI"); }, 75},
      {"a link to a device", [] { std::filesystem::create_symlink("/dev/null", "VELTRANE.INI"); },
       75},
      {"a loop of links",
       [] {
         // Each link names the other, so resolving either one fails with ELOOP instead of
         // reporting a missing file.
         std::filesystem::create_symlink("B", "VELTRANE.INI");
         std::filesystem::create_symlink("VELTRANE.INI", "B");
       },
       75},
      {"a name in other case", [] { WriteFile("veltrane.ini", Lines(33, "x")); }, std::nullopt},
      {"a dangling link", [] { std::filesystem::create_symlink("new.ini", "VELTRANE.INI"); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    directory_.Empty();
    c.make();
    // Taken before the load and the save, so a temporary file left by a refused save would show as
    // a difference.
    const std::vector<std::string> names = NamesUnder(".");
    EXPECT_EQ(LoadFrom(*files_), SettingsImage()) << c.name;
    EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("VELT"), *files_, RunningProcess()); }),
              c.save)
        << c.name;
    // Tests whether a stop is expected at all, not whether its number is nonzero.
    if (c.save) {
      EXPECT_EQ(NamesUnder("."), names) << c.name << ": nothing created";
    } else {
      EXPECT_EQ(ReadFile("VELTRANE.INI"), FormatSettings(NumberedState("VELT").SettingsLines))
          << c.name;
    }
  }
  // The last case left a dangling link, whose file the save created.
  EXPECT_TRUE(std::filesystem::is_symlink("VELTRANE.INI"));
  EXPECT_EQ(NamesUnder("."), (std::vector<std::string>{"VELTRANE.INI", "new.ini"}));
}

// Says every name is an ordinary file, as when a FIFO takes the file's place between the
// existence test and the open.
class RegularLookingFileSystem : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  // The real status is fetched first, so only the kind is forged; the error and the other fields
  // stay as the wrapped file system gave them.
  int Status(const std::string& path, FileStatus& status) override {
    int error = FaultyFileSystem::Status(path, status);
    status.Kind = FileKind::Regular;
    return error;
  }
};

// The load runs in a child process. If its open blocked, SIGALRM would kill the child, which is
// not an exit with code 0, so the test would fail instead of hanging.
TEST_F(RealFileTest, AFifoSlippedInAfterTheExistenceTestDoesNotBlock) {
  ASSERT_EQ(::mkfifo("VELTRANE.INI", 0644), 0);
  RegularLookingFileSystem lying(*files_);
  // A blocking open would wait for a writer for ever: the alarm bounds the wait.
  EXPECT_EXIT(
      {
        ::alarm(60);
        std::_Exit(LoadFrom(lying) == SettingsImage() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(RealFileTest, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  std::filesystem::create_directory("conf");
  WriteFile("conf/real.ini", Lines(33, "OLD"));
  ASSERT_EQ(::chmod("conf/real.ini", 0640), 0);
  ASSERT_EQ(::chown("conf/real.ini", 1234, 5678), 0);
  std::filesystem::create_symlink("conf/real.ini", "VELTRANE.INI");
  // Slot 33 is the last value, so the load read the linked file to its end.
  EXPECT_EQ(LoadFrom(*files_)[33], "OLD");

  SaveSettings(NumberedState("VELT"), *files_, RunningProcess());
  EXPECT_TRUE(std::filesystem::is_symlink("VELTRANE.INI"));
  EXPECT_EQ(std::filesystem::read_symlink("VELTRANE.INI"), "conf/real.ini");
  EXPECT_EQ(ReadFile("conf/real.ini"), FormatSettings(NumberedState("VELT").SettingsLines));
  struct stat st;
  ASSERT_EQ(::stat("conf/real.ini", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's mode";
  if (::geteuid() == 0) {
    EXPECT_EQ(st.st_uid, 1234u) << "and owner";
    EXPECT_EQ(st.st_gid, 5678u);
  }
  // The list also shows that no temporary file stayed behind, neither beside the link nor beside
  // its target.
  EXPECT_EQ(NamesUnder("."), (std::vector<std::string>{"VELTRANE.INI", "conf", "conf/real.ini"}));
}

// Root passes the permission check of an open whatever the mode says, so the refusal has to come
// from looking at the write bits, not from a failing open.
TEST_F(RealFileTest, AFileWithoutWriteBitsLoadsAndIsNeverWrittenEvenByRoot) {
  const std::string old_bytes = Lines(33, "KEEP");
  WriteFile("VELTRANE.INI", old_bytes);
  ASSERT_EQ(::chmod("VELTRANE.INI", 0444), 0);
  EXPECT_EQ(LoadFrom(*files_)[1], "KEEP");
  EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("VELT"), *files_, RunningProcess()); }), 75);
  EXPECT_EQ(ReadFile("VELTRANE.INI"), old_bytes);
  EXPECT_EQ(NamesUnder("."), std::vector<std::string>{"VELTRANE.INI"});
}

TEST_F(RealFileTest, ADirectoryThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  // Forty lines are more than the 33 settings, so a rewrite that did not cut off the old tail
  // would fail the comparison of contents below.
  WriteFile("VELTRANE.INI", Lines(40, "OLD LONGER LINE"));
  struct stat before;
  ASSERT_EQ(::stat("VELTRANE.INI", &before), 0);
  // Root may create files anywhere, so the directory's refusal is injected.
  FaultyFileSystem refusing(*files_);
  // Steps count from 1 here, but Steps() is indexed from 0: step 4 is Steps()[3]. The assertion
  // after the save proves that the failure hit the creation of the new file and not some other
  // call.
  refusing.FailStep(4, EACCES);
  SaveSettings(NumberedState("VELT"), refusing, refusing.ProcessSeam());
  ASSERT_TRUE(refusing.Steps()[3].starts_with("CreateNew"));
  EXPECT_EQ(ReadFile("VELTRANE.INI"), FormatSettings(NumberedState("VELT").SettingsLines));
  struct stat after;
  ASSERT_EQ(::stat("VELTRANE.INI", &after), 0);
  // A file replaced by renaming a new one over it would have another inode number.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten";
}

TEST_F(RealFileTest, AFileOrLinkSwappedInBeforeAnInPlaceRewriteIsNeverWritten) {
  // Between the look at VELTRANE.INI and its opening, a writer of the directory puts another
  // file or a link to one in its place.
  const std::string old_bytes = Lines(33, "OLD");
  for (bool link : {false, true}) {
    directory_.Empty();
    WriteFile("VELTRANE.INI", old_bytes);
    WriteFile("elsewhere", "not settings");
    FaultyFileSystem refusing(*files_);
    refusing.FailStep(4, EACCES);  // the directory refuses the new file
    // The hook runs around the steps; it acts only before OpenForRewriting, when the save has
    // already looked at the old file.
    refusing.SetHook([&](int, const std::string& step, bool after) {
      if (after || !step.starts_with("OpenForRewriting")) return;
      std::filesystem::rename("VELTRANE.INI", "moved");  // kept, so its inode is not reused
      if (link) {
        std::filesystem::create_symlink("elsewhere", "VELTRANE.INI");
      } else {
        std::filesystem::copy_file("elsewhere", "VELTRANE.INI");
      }
    });
    EXPECT_EQ(
        StopOf([&] { SaveSettings(NumberedState("VELT"), refusing, refusing.ProcessSeam()); }), 75)
        << link;
    ASSERT_TRUE(refusing.Steps()[3].starts_with("CreateNew"));
    EXPECT_EQ(ReadFile("elsewhere"), "not settings") << link;
    // Read through the link or from the copy, the contents must be those of the file swapped in,
    // so neither kind was written.
    EXPECT_EQ(ReadFile("VELTRANE.INI"), "not settings") << link;
    EXPECT_EQ(std::filesystem::is_symlink("VELTRANE.INI"), link);
    EXPECT_EQ(ReadFile("moved"), old_bytes);
  }
}

TEST_F(RealFileTest, OddAndLargeContentsLoadByTheRulesOrStopWith62) {
  std::mt19937 random(99);
  // The odd length makes a reader that takes blocks of an even size end on a short one. The fixed
  // seed gives the same bytes on each run.
  std::string garbage(256 * 1024 + 77, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  std::string long_lines = Lines(33, std::string(100000, 'w'));
  std::string one_line(40 * 1024 * 1024, 'z');  // 40 MB, no line end: one value
  for (const std::string* bytes : {&garbage, &long_lines, &one_line}) {
    WriteFile("VELTRANE.INI", *bytes);
    // The parser run on the same bytes decides what to expect, so the garbage may either load or
    // stop with 62.
    auto expected = ReadSettingsValues(*bytes);
    SetupState state;
    std::optional<int> stop = StopOf([&] { LoadSettings(state, *files_, RunningProcess()); });
    if (expected) {
      EXPECT_EQ(stop, std::nullopt);
      for (int n = 1; n <= 33; ++n) ASSERT_EQ(state.SettingsLines[n], (*expected)[n]);
    } else {
      EXPECT_EQ(stop, 62);
    }
  }
  // The loop accepts either outcome, so these two lines pin down which input must be refused and
  // which must load.
  EXPECT_FALSE(ReadSettingsValues(one_line));
  EXPECT_TRUE(ReadSettingsValues(long_lines));
}

// How much the peak resident size grows while loading VELTRANE.INI, in a child, whose peak
// starts from what it holds at the fork; the child's exit status is 0 when the load ended
// as expected and the growth stayed below the limit.
void ExpectPeakGrowthBelow(FileSystem& files, std::optional<int> stop, long limit) {
  // Both figures are turned into bytes: statm counts pages, ru_maxrss counts units of 1024 bytes
  // on Linux. With 4096-byte pages, 1000 resident pages are 4096000 bytes; a peak of 5000 units is
  // 5120000, a growth of 1024000. Exit status 3 marks an unreadable statm, 1 a wrong stop or too
  // much growth.
  EXPECT_EXIT(
      {
        long pages = 0;
        long resident = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) std::_Exit(3);
        std::fclose(statm);
        long before = resident * ::sysconf(_SC_PAGESIZE);
        SetupState state;
        std::optional<int> number = StopOf([&] { LoadSettings(state, files, RunningProcess()); });
        rusage usage;
        ::getrusage(RUSAGE_SELF, &usage);
        long growth = usage.ru_maxrss * 1024L - before;
        std::fprintf(stderr, "peak growth %ld, limit %ld\n", growth, limit);
        std::_Exit(number == stop && growth < limit ? 0 : 1);
      },
      testing::ExitedWithCode(0), "peak growth");
}

TEST_F(RealFileTest, MemoryStaysAboutOneCopyOfTheValues) {
  // The 67108864 bytes give the refused line a limit of 16777216, far less than the line itself.
  // The 33 values of 2033601 characters may take up to 134217728, room for one copy and its
  // overhead but not for two full copies and more.
  const long size = 64L * 1024 * 1024;
  WriteFile("VELTRANE.INI", std::string(size, 'q'));
  ExpectPeakGrowthBelow(*files_, 62, size / 4);  // one long line is never held
  WriteFile("VELTRANE.INI", Lines(33, std::string(size / 33, 'r')));
  ExpectPeakGrowthBelow(*files_, std::nullopt, 2 * size);
}

TEST_F(RealFileTest, AFullFileSystemStopsWith61AndKeepsTheOldFile) {
  std::filesystem::create_directory("small");
  if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "): needs root and the right to mount";
  }
  // The relative names now lie on the small file system, so the save meets its limit.
  std::filesystem::current_path("small");
  const std::string old_bytes = Lines(33, "OLD");
  WriteFile("VELTRANE.INI", old_bytes);
  {
    // Up to 64 blocks of 4096 bytes are offered, 262144 in all against 65536 of room, so a write
    // fails and ends the loop. The scope closes the file before the save.
    std::ofstream filler("filler", std::ios::binary);
    std::string block(4096, 'f');
    for (int n = 0; n < 64 && filler; ++n) filler.write(block.data(), block.size());
  }
  SetupState state = NumberedState("VELT");
  // These 31 values alone need 9300 bytes, which the filled file system cannot take.
  for (int n = 3; n <= 33; ++n) state.SettingsLines[n] = std::string(300, 'N');
  EXPECT_EQ(StopOf([&] { SaveSettings(state, *files_, RunningProcess()); }), 61);
  EXPECT_EQ(ReadFile("VELTRANE.INI"), old_bytes);
  EXPECT_EQ(NamesUnder("."), (std::vector<std::string>{"VELTRANE.INI", "filler"}));
  // The test must step out before unmounting, and the unmount must happen before the temporary
  // directory can be removed. The checks above are EXPECTs, so a failed one still gets here.
  std::filesystem::current_path("..");
  EXPECT_EQ(::umount2("small", MNT_DETACH), 0) << std::strerror(errno);
}

}  // namespace
}  // namespace zelkora
