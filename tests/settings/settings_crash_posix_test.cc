// Crash consistency of saving: children save on real files and are killed with SIGKILL
// before or after each step of the save, with writes cut short at many byte offsets. After
// each kill VELTRANE.INI must be the old file or the new one, whole, by the step reached,
// and load; a temporary file is left only by a kill between its creation and the rename,
// is never read, and does not stop the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "console/program_end.h"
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

enum class Scenario { OverFile, WithoutFile, ThroughLink };

const char* SettingsPath(Scenario scenario) {
  return scenario == Scenario::ThroughLink ? "conf/real.ini" : "VELTRANE.INI";
}

void Prepare(const TempDirectory& directory, Scenario scenario, const std::string& old_bytes) {
  directory.Empty();
  if (scenario == Scenario::ThroughLink) {
    std::filesystem::create_directory("conf");
    std::filesystem::create_symlink("conf/real.ini", "VELTRANE.INI");
  }
  if (scenario != Scenario::WithoutFile) WriteFile(SettingsPath(scenario), old_bytes);
}

// Runs the save in a child that kills itself at `kill_step` (before the step runs, or
// after it); returns the wait status. `refuse`: the directory refuses new files.
int SaveInChild(int kill_step, bool after, std::size_t write_limit, bool refuse = false) {
  pid_t child = ::fork();
  if (child == 0) {
    auto posix = MakeFileSystem();
    RefusingFileSystem refusing(*posix);
    FaultyFileSystem files(refuse ? static_cast<FileSystem&>(refusing) : *posix);
    files.SetWriteLimit(write_limit);
    files.SetHook([&](int step, const std::string&, bool is_after) {
      if (step == kill_step && is_after == after) ::kill(::getpid(), SIGKILL);
    });
    std::_Exit(
        StopOf([&] { SaveSettings(NumberedState("NEW,", " LINE"), files, files.ProcessSeam()); })
            ? 2
            : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(SettingsCrashTest, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  TempDirectory directory;
  auto posix = MakeFileSystem();
  const std::string old_bytes = NumberedLines(33, "OLD SETTINGS ");
  const std::string new_bytes = FormatSettings(NumberedState("NEW,", " LINE").SettingsLines);
  int runs = 0;
  std::set<std::string> points;
  int leftovers = 0;

  for (Scenario scenario : {Scenario::OverFile, Scenario::WithoutFile, Scenario::ThroughLink}) {
    for (std::size_t write_limit : {std::size_t{0}, std::size_t{61}, std::size_t{200}}) {
      // The steps of an undisturbed save.
      Prepare(directory, scenario, old_bytes);
      FaultyFileSystem probe(*posix);
      probe.SetWriteLimit(write_limit);
      SaveSettings(NumberedState("NEW,", " LINE"), probe, probe.ProcessSeam());
      const std::vector<std::string> steps = probe.Steps();
      int rename_step = 0;
      for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].starts_with("Rename")) rename_step = static_cast<int>(k) + 1;
      }
      ASSERT_GT(rename_step, 0);

      for (int k = 1; k <= static_cast<int>(steps.size()); ++k) {
        for (bool after : {false, true}) {
          Prepare(directory, scenario, old_bytes);
          const std::string where = std::to_string(static_cast<int>(scenario)) + " limit " +
                                    std::to_string(write_limit) + " step " + std::to_string(k) +
                                    " " + steps[k - 1] + (after ? " after" : " before");
          int status = SaveInChild(k, after, write_limit);
          ++runs;
          points.insert(steps[k - 1].substr(0, steps[k - 1].find(' ')) + "#" + std::to_string(k) +
                        (after ? "+" : "-") + std::to_string(write_limit));
          ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;

          const bool renamed = k > rename_step || (k == rename_step && after);
          std::optional<std::string> expected;
          if (renamed) {
            expected = new_bytes;
          } else if (scenario != Scenario::WithoutFile) {
            expected = old_bytes;
          }
          EXPECT_EQ(ReadFile(SettingsPath(scenario)), expected) << where;
          if (scenario == Scenario::ThroughLink) {
            EXPECT_TRUE(std::filesystem::is_symlink("VELTRANE.INI")) << where;
          }

          // The next run loads what is there and saves over it, leftovers or not.
          SetupState loaded;
          EXPECT_EQ(StopOf([&] {
                      LoadSettings(loaded, *posix, RunningProcess());
                      SaveSettings(loaded, *posix, RunningProcess());
                    }),
                    std::nullopt)
              << where;
          EXPECT_EQ(loaded.SettingsLines[1], renamed    ? "NEW,1 LINE"
                                             : expected ? "OLD SETTINGS 0"
                                                        : "")
              << where;

          int temporaries = 0;
          for (const std::string& name : NamesUnder(".")) temporaries += name.ends_with(".tmp");
          bool created = false;
          for (int j = 1; j <= k; ++j) {
            created |= steps[j - 1].starts_with("CreateNew") && (j < k || after);
          }
          EXPECT_EQ(temporaries, created && !renamed ? 1 : 0) << where;
          leftovers += temporaries;
        }
      }
    }
  }
  std::printf("crash consistency: %d killed runs at %zu points, %d left a temporary file\n", runs,
              points.size(), leftovers);
  RecordProperty("CrashRuns", runs);
  RecordProperty("CrashPoints", static_cast<int>(points.size()));
  EXPECT_GE(runs, 200);
}

// A kill during an in-place rewrite, for a file with a second name (the complete new file is
// written beside it first) and in a directory that refuses new files (no copy can be made),
// with the new content longer and shorter than the old. Before the old file's first byte is
// overwritten it reads as the old values; after the first flush, as the new ones; in between
// as either, or, with a copy beside it, the copy holds the new file whole.
TEST(SettingsCrashTest, AKilledInPlaceSaveLeavesOldOrNewValuesOrACompleteCopy) {
  TempDirectory directory;
  auto posix = MakeFileSystem();
  const std::string new_bytes = FormatSettings(NumberedState("NEW,", " LINE").SettingsLines);
  const auto new_values = ReadSettingsValues(new_bytes);
  int runs = 0;
  int mixes = 0;
  for (bool refuse : {false, true}) {
    for (const std::string& old_bytes :
         {NumberedLines(33, "O"), NumberedLines(33, "OLD SETTINGS LINE ")}) {
      const auto old_values = ReadSettingsValues(old_bytes);
      for (std::size_t write_limit : {std::size_t{0}, std::size_t{61}}) {
        auto prepare = [&] {
          directory.Empty();
          WriteFile("VELTRANE.INI", old_bytes);
          if (!refuse) std::filesystem::create_hard_link("VELTRANE.INI", "other.ini");
        };
        prepare();
        RefusingFileSystem refusing(*posix);
        FaultyFileSystem probe(refuse ? static_cast<FileSystem&>(refusing) : *posix);
        probe.SetWriteLimit(write_limit);
        SaveSettings(NumberedState("NEW,", " LINE"), probe, probe.ProcessSeam());
        const std::vector<std::string> steps = probe.Steps();
        const auto opened = std::find(steps.begin(), steps.end(), "OpenForRewriting VELTRANE.INI");
        ASSERT_NE(opened, steps.end());
        // The rewrite begins by reading back what it overwrites, after the copy is written.
        const auto read_back = std::find(opened, steps.end(), "Read");
        ASSERT_NE(read_back, steps.end());
        const int first_write =
            static_cast<int>(std::find(read_back, steps.end(), "Write") - steps.begin()) + 1;
        const int flush =
            static_cast<int>(std::find(read_back, steps.end(), "Sync") - steps.begin()) + 1;

        for (int k = 1; k <= static_cast<int>(steps.size()); ++k) {
          for (bool after : {false, true}) {
            prepare();
            const std::string where = std::string(refuse ? "refusing" : "linked") + " old size " +
                                      std::to_string(old_bytes.size()) + " limit " +
                                      std::to_string(write_limit) + " step " + std::to_string(k) +
                                      " " + steps[k - 1] + (after ? " after" : " before");
            int status = SaveInChild(k, after, write_limit, refuse);
            ++runs;
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
            const auto values = ReadSettingsValues(*ReadFile("VELTRANE.INI"));
            std::optional<std::string> copy;
            for (const std::string& name : NamesUnder(".")) {
              if (name.ends_with(".tmp")) copy = ReadFile(name);
            }
            if (k < first_write || (k == first_write && !after)) {
              EXPECT_EQ(values, old_values) << where;
              // The tail goes first: a longer new content has not touched the old values.
            } else if (k > flush || (k == flush && after)) {
              EXPECT_EQ(values, new_values) << where;
            } else if (values != old_values && values != new_values) {
              ++mixes;
              EXPECT_FALSE(refuse && copy) << where;
              if (!refuse) {
                EXPECT_EQ(copy, new_bytes) << where << ": a mix, and no copy";
              }
            }
            if (!refuse) {
              EXPECT_EQ(ReadFile("other.ini"), ReadFile("VELTRANE.INI")) << where << ": one file";
            }
          }
        }
      }
    }
  }
  std::printf("crash consistency in place: %d killed runs, %d left a mix\n", runs, mixes);
  EXPECT_GE(runs, 100);
}

}  // namespace
}  // namespace zelkora
