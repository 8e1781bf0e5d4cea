// The Windows file system on real files (run under Wine here): the atomic save and what
// stops it, the attributes that make a file read-only or are kept, and files that another
// program holds open. Windows only.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/program_end.h"
#include "platform/windows_save_wait.h"
#include "platform/backends.h"
#include "settings/file_system.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "settings/setup_state.h"
#include "support/memory_file_system.h"
#include "support/running_process.h"
#include "support/stop_of.h"

namespace zelkora {
namespace {

// A fresh directory made the current one for the test's life.
class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    const std::string name = "zelkora-" + std::to_string(GetCurrentProcessId()) + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    directory_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directory(directory_);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    SetFileAttributesW(L"VELTRANE.INI", FILE_ATTRIBUTE_NORMAL);
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  static void Write(const std::string& bytes) {
    std::ofstream("VELTRANE.INI", std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::optional<std::string> Read() {
    std::ifstream file("VELTRANE.INI", std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  static SetupState NewState() {
    SetupState state;
    state.SettingsLines[1] = "VELT123";
    state.SettingsLines[2] = "NODE";
    state.SettingsLines[7] = "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\";
    return state;
  }
  static std::string OldFile() {
    std::string bytes;
    for (int n = 1; n <= SettingsLineCount; ++n) bytes += "OLD" + std::to_string(n) + "\r\n";
    return bytes;
  }
  // The error number SaveSettings stopped with; nothing when it saved.
  std::optional<int> Save() {
    try {
      SaveSettings(NewState(), *files_, RunningProcess());
    } catch (const Failure& failure) {
      return failure.Number;
    }
    return std::nullopt;
  }
  std::optional<int> Load(SetupState& state) {
    try {
      LoadSettings(state, *files_, RunningProcess());
    } catch (const Failure& failure) {
      return failure.Number;
    }
    return std::nullopt;
  }

  std::unique_ptr<FileSystem> files_ = MakeFileSystem();

 private:
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

TEST_F(WindowsFiles, SaveCreatesThenReplacesTheFileAndLoadReadsItBack) {
  EXPECT_EQ(Save(), std::nullopt);
  const std::string expected = FormatSettings(NewState().SettingsLines);
  EXPECT_EQ(Read(), expected);
  Write(OldFile());
  EXPECT_EQ(Save(), std::nullopt);
  EXPECT_EQ(Read(), expected) << "replaced";
  EXPECT_EQ(Names(), std::vector<std::string>{"VELTRANE.INI"}) << "no temporary file left";
  SetupState state;
  EXPECT_EQ(Load(state), std::nullopt);
  EXPECT_EQ(state.SettingsLines[7], "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\");
}

TEST_F(WindowsFiles, ReadOnlyAttributeStopsTheSaveWith75) {
  Write(OldFile());
  ASSERT_TRUE(SetFileAttributesW(L"VELTRANE.INI", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Save(), 75);
  EXPECT_EQ(Read(), OldFile());
  EXPECT_EQ(Names(), std::vector<std::string>{"VELTRANE.INI"});
  SetupState state;
  EXPECT_EQ(Load(state), std::nullopt) << "a read-only file reads as usual";
  EXPECT_EQ(state.SettingsLines[1], "OLD1");
}

TEST_F(WindowsFiles, HiddenOrSystemFileIsReadAndSavedKeepingItsAttribute) {
  for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    SetFileAttributesW(L"VELTRANE.INI", FILE_ATTRIBUTE_NORMAL);
    Write(OldFile());
    ASSERT_TRUE(SetFileAttributesW(L"VELTRANE.INI", attribute));
    SetupState state;
    EXPECT_EQ(Load(state), std::nullopt) << attribute;
    EXPECT_EQ(state.SettingsLines[1], "OLD1") << attribute;
    EXPECT_EQ(Save(), std::nullopt) << attribute;
    EXPECT_EQ(Read(), FormatSettings(NewState().SettingsLines)) << attribute;
    EXPECT_EQ(Names(), std::vector<std::string>{"VELTRANE.INI"}) << attribute;
    EXPECT_TRUE(GetFileAttributesW(L"VELTRANE.INI") & attribute) << "kept: " << attribute;
  }
  // With read-only too, it stays a refusal.
  SetFileAttributesW(L"VELTRANE.INI", FILE_ATTRIBUTE_NORMAL);
  Write(OldFile());
  ASSERT_TRUE(SetFileAttributesW(L"VELTRANE.INI", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Save(), 75);
  EXPECT_EQ(Read(), OldFile());
}

// Another program's handle: with no sharing at all every open fails; sharing reading and
// writing but not deletion lets the file be opened but not replaced (error 5 from the
// replace, told from a write-protected file by a probe). Both stop with 70, file unchanged.
TEST_F(WindowsFiles, FileHeldOpenByAnotherProgramStopsWith70) {
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    Write(OldFile());
    HANDLE other = CreateFileW(L"VELTRANE.INI", GENERIC_READ | GENERIC_WRITE, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Save(), 70) << "share mode " << share;
    if (share == 0) {
      SetupState state;
      EXPECT_EQ(Load(state), 70) << "nor can it be read";
    }
    CloseHandle(other);
    EXPECT_EQ(Read(), OldFile()) << "share mode " << share;
    EXPECT_EQ(Names(), std::vector<std::string>{"VELTRANE.INI"}) << "share mode " << share;
  }
}

// A file with a second name (a hard link) is rewritten in place, so that both names keep
// showing one file. (That the attributes carry over cannot be seen under Wine, which keeps
// none of the attributes a save carries.)
TEST_F(WindowsFiles, HardLinkedFileStaysOneFile) {
  Write(OldFile());
  ASSERT_TRUE(CreateHardLinkW(L"OTHER.INI", L"VELTRANE.INI", nullptr));
  EXPECT_EQ(Save(), std::nullopt);
  const std::string expected = FormatSettings(NewState().SettingsLines);
  EXPECT_EQ(Read(), expected);
  std::ifstream other("OTHER.INI", std::ios::binary);
  std::stringstream bytes;
  bytes << other.rdbuf();
  EXPECT_EQ(bytes.str(), expected) << "the other name shows the new file too";
}

TEST_F(WindowsFiles, DirectoryOfThatNameIsNoFileAndIsNotReplaced) {
  std::filesystem::create_directory("VELTRANE.INI");
  SetupState state;
  EXPECT_EQ(Load(state), std::nullopt);
  EXPECT_EQ(Save(), 75);
  EXPECT_TRUE(std::filesystem::is_directory("VELTRANE.INI"));
}

// The console's close, logoff and shutdown events wait (WaitForSaveEnd) while a save runs,
// from its first change on disk to its end, and not before or after it.
TEST_F(WindowsFiles, TheConsolesCloseEventsWaitForARunningSave) {
  auto windows = MakeFileSystem();
  FaultyFileSystem files(*windows, &RunningProcess());
  std::vector<std::string> waited;
  files.SetHook([&](int, const std::string& step, bool after) {
    if (!after && !WaitForSaveEnd(0)) waited.push_back(step.substr(0, step.find(' ')));
  });
  EXPECT_TRUE(WaitForSaveEnd(0)) << "no save yet";
  EXPECT_EQ(StopOf([&] { SaveSettings(NewState(), files, files.ProcessSeam()); }), std::nullopt);
  EXPECT_TRUE(WaitForSaveEnd(0)) << "the save has ended";
  ASSERT_FALSE(waited.empty());
  EXPECT_EQ(waited.front(), "CreateNew") << "the first change on disk";
  EXPECT_NE(std::find(waited.begin(), waited.end(), "Rename"), waited.end()) << "and its rename";

  // A handler that waits is let go by the end of the save.
  RunningProcess().HoldSignals();
  EXPECT_FALSE(WaitForSaveEnd(0));
  bool ended = false;
  std::thread handler([&] { ended = WaitForSaveEnd(60 * 1000); });
  RunningProcess().ReleaseSignals();
  handler.join();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace zelkora
