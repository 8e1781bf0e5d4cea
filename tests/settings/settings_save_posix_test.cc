// Saving VELTRANE.INI on real files: crashes at every step, every step failing with each
// error, owners, groups, modes and attributes kept, and a machine shared with other users
// (planted links, names and locks, signals, racing savers). Each part below keeps the
// helpers of its own; cases that need root, a mount or setfacl skip and say why otherwise.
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
#include <sys/xattr.h>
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
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "console/program_end.h"
#include "platform/backends.h"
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

// Crash consistency of saving: children save on real files and are killed with SIGKILL
// before or after each step of the save, with writes cut short at many byte offsets. After
// each kill VELTRANE.INI must be the old file or the new one, whole, by the step reached,
// and load; a temporary file is left only by a kill between its creation and the rename,
// is never read, and does not stop the next save.
namespace crash {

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

}  // namespace crash

// The fault matrix: every step of loading and saving VELTRANE.INI fails in turn with each
// of a set of errors, in memory and on real files. Each failure must stop with the error
// number of its step, leave VELTRANE.INI as it was (or absent), and leave no temporary file
// and no open handle behind; where a step's failure is no failure (a missing name at the
// existence test), the run must go on as without the file.
namespace fault {

const int InjectedErrors[] = {ENOENT, EACCES, EROFS, ENOSPC, EIO, EMFILE};

// The error number of each injected code while loading, and while saving.
const std::map<int, int> LoadNumbers = {{ENOENT, 53}, {EACCES, 75}, {EROFS, 70},
                                        {ENOSPC, 61}, {EIO, 57},    {EMFILE, 67}};
const std::map<int, int> SaveNumbers = {{ENOENT, 75}, {EACCES, 75}, {EROFS, 70},
                                        {ENOSPC, 61}, {EIO, 25},    {EMFILE, 67}};

const std::string OldBytes = Lines(33, "OLD SETTINGS LINE");

// The in-place scenarios: the directory refuses new files, and the old file is shorter
// (the new content's tail goes past its end first) or longer (it is cut to the new length);
// and a file with a second name, rewritten in place after its new content was written whole
// beside it.
enum class Scenario {
  Load,
  SaveOverFile,
  SaveWithoutFile,
  SaveThroughLink,
  InPlaceGrowing,
  InPlaceShrinking,
  SaveHardLinked
};

bool InPlace(Scenario scenario) {
  return scenario == Scenario::InPlaceGrowing || scenario == Scenario::InPlaceShrinking;
}

const std::string ShortOldBytes = Lines(33, "OLD");

const std::string& OldBytesOf(Scenario scenario) {
  return scenario == Scenario::InPlaceGrowing ? ShortOldBytes : OldBytes;
}

// What VELTRANE.INI holds after a run.
enum class Content {
  Old,
  New,
  NewUncut,  // the new content followed by the old bytes past its end: reads as the new values
};

struct Expectation {
  std::optional<int> Number;  // nothing: the run completes
  Content After = Content::Old;
  bool CopyLeft = false;  // the complete new file stays beside it
};

// What the tables call for when step k (1 first) of the undisturbed run `steps` fails with
// `error`.
Expectation Expected(Scenario scenario, const std::vector<std::string>& steps, std::size_t k,
                     int error) {
  const std::string& step = steps[k - 1];
  auto is = [&](const char* name) { return step.starts_with(name); };
  // The number of the last step before k whose name starts with `name` (0: none).
  auto last_before = [&](const char* name) {
    std::size_t last = 0;
    for (std::size_t j = 1; j < k; ++j) last = steps[j - 1].starts_with(name) ? j : last;
    return last;
  };
  if (scenario == Scenario::Load) {
    if (is("LinkStatus") && error == ENOENT) return {};  // no file: 33 empty lines
    return {LoadNumbers.at(error)};
  }
  // Holding the signals cannot fail.
  if (is("HoldSignals") || is("ReleaseSignals")) return {std::nullopt, Content::New};
  if (last_before("Rename") != 0) {
    // Only an I/O error from the directory's flush says the name may not be on disk.
    if (is("Sync") && error == EIO) return {25, Content::New};
    return {std::nullopt, Content::New};
  }
  // The copy beside the file, removed once it was rewritten: the save has succeeded.
  if (is("Remove")) return {std::nullopt, Content::New, true};
  if (std::size_t opened = last_before("OpenForRewriting")) {
    // The copy beside it comes first: a directory that refuses its name, or has no room
    // for it, gets the rewrite without one.
    const std::size_t read_back = last_before("Read");
    if (read_back < opened) {
      if (is("CreateNew") && (error == EACCES || error == ENOSPC || error == EROFS)) {
        return {std::nullopt, Content::New};
      }
      if (is("CreateNew") && error == EMFILE) return {67};
      return {SaveNumbers.at(error)};
    }
    // After the first flush the file reads as the new values: a failure only stops.
    if (last_before("Sync") < read_back) return {SaveNumbers.at(error)};  // old bytes put back
    return {SaveNumbers.at(error), is("Truncate") ? Content::NewUncut : Content::New};
  }
  const bool exists = scenario != Scenario::SaveWithoutFile;
  if (is("LinkStatus") || is("ReadLink") || is("Status")) {
    if (error == ENOENT && is("LinkStatus")) {
      // Taken as no file: one is created, unless the directory refuses it.
      return InPlace(scenario) ? Expectation{75} : Expectation{std::nullopt, Content::New};
    }
    return {error == EIO ? 57 : SaveNumbers.at(error)};
  }
  if (is("CreateNew")) {
    // A refused name or no room for one: the existing file is rewritten in place.
    if ((error == EACCES || error == ENOSPC || error == EROFS) && exists) {
      return {std::nullopt, Content::New};
    }
    if (error == ENOSPC || error == EMFILE) return {67};
  }
  // The new file cannot take the old one's identity: the old one is rewritten in place.
  if (is("CopyIdentity") || (is("ChangeMode") && exists)) return {std::nullopt, Content::New};
  if (is("Rename")) {
    if (error == EACCES && exists) return {std::nullopt, Content::New};  // a sticky directory
    if (error == ENOSPC) return {67};
  }
  return {SaveNumbers.at(error)};
}

// One place to run a scenario: a memory file system or a real temporary directory.
class Rig {
 public:
  virtual ~Rig() = default;
  virtual void Prepare(Scenario scenario) = 0;
  virtual FileSystem& Files() = 0;
  virtual std::optional<std::string> Settings() = 0;  // the bytes behind VELTRANE.INI
  virtual std::vector<std::string> Names() = 0;
  virtual int OpenHandles() = 0;
  FaultyFileSystem* Faults = nullptr;
};

class MemoryRig : public Rig {
 public:
  void Prepare(Scenario scenario) override {
    files_ = std::make_unique<MemoryFileSystem>();
    if (scenario == Scenario::SaveThroughLink) {
      files_->SetDirectory("conf");
      files_->SetFileAt("conf/real.ini", OldBytes);
      files_->SetLink("VELTRANE.INI", "conf/real.ini");
    } else if (scenario != Scenario::SaveWithoutFile) {
      files_->SetFile(OldBytesOf(scenario));
    }
    if (scenario == Scenario::SaveHardLinked) files_->SetHardLink("other.ini", "VELTRANE.INI");
    files_->SetDirectoryWritable(!InPlace(scenario));
    Faults = files_.get();
  }
  FileSystem& Files() override { return *files_; }
  std::optional<std::string> Settings() override {
    auto bytes = files_->File();
    return bytes ? bytes : files_->FileAt("conf/real.ini");
  }
  std::vector<std::string> Names() override { return files_->Names(); }
  int OpenHandles() override { return files_->OpenHandles(); }

 private:
  std::unique_ptr<MemoryFileSystem> files_;
};

class RealRig : public Rig {
 public:
  void Prepare(Scenario scenario) override {
    directory_.Empty();
    if (scenario == Scenario::SaveThroughLink) {
      std::filesystem::create_directory("conf");
      WriteFile("conf/real.ini", OldBytes);
      std::filesystem::create_symlink("conf/real.ini", "VELTRANE.INI");
    } else if (scenario != Scenario::SaveWithoutFile) {
      WriteFile("VELTRANE.INI", OldBytesOf(scenario));
    }
    if (scenario == Scenario::SaveHardLinked) {
      std::filesystem::create_hard_link("VELTRANE.INI", "other.ini");
    }
    // Root may create files anywhere, so the directory's refusal comes from a layer.
    if (InPlace(scenario)) {
      inner_ = std::make_unique<RefusingFileSystem>(*posix_);
    } else {
      inner_ = std::make_unique<FaultyFileSystem>(*posix_);
    }
    faulty_ = std::make_unique<FaultyFileSystem>(*inner_);
    Faults = faulty_.get();
  }
  FileSystem& Files() override { return *faulty_; }
  std::optional<std::string> Settings() override { return ReadFile("VELTRANE.INI"); }
  std::vector<std::string> Names() override { return NamesUnder("."); }
  int OpenHandles() override { return OpenDescriptors(); }

 private:
  TempDirectory directory_;
  std::unique_ptr<FileSystem> posix_ = MakeFileSystem();
  std::unique_ptr<FileSystem> inner_;
  std::unique_ptr<FaultyFileSystem> faulty_;
};

struct Tally {
  int Injected = 0;
  int Survived = 0;
  std::set<std::string> Steps;
};

// Runs the scenario once; returns the error number it stopped with.
std::optional<int> RunOnce(Rig& rig, Scenario scenario) {
  rig.Faults->SetReadLimit(150);  // several reads and writes per file
  rig.Faults->SetWriteLimit(150);
  return StopOf([&] {
    if (scenario == Scenario::Load) {
      SetupState state;
      LoadSettings(state, rig.Files(), rig.Faults->ProcessSeam());
    } else {
      SaveSettings(NumberedState("NEW LINE "), rig.Files(), rig.Faults->ProcessSeam());
    }
  });
}

void RunMatrix(Rig& rig, Scenario scenario, const char* label, Tally& tally) {
  rig.Prepare(scenario);
  const std::vector<std::string> names_before = rig.Names();
  const std::optional<std::string> old_bytes = rig.Settings();
  const int handles_before = rig.OpenHandles();
  ASSERT_EQ(RunOnce(rig, scenario), std::nullopt) << label << ": the run without faults";
  const std::vector<std::string> steps = rig.Faults->Steps();
  const std::string new_bytes = FormatSettings(NumberedState("NEW LINE ").SettingsLines);
  if (scenario == Scenario::Load) {
    ASSERT_GE(std::count(steps.begin(), steps.end(), "Read"), 3) << label;
  } else {
    ASSERT_EQ(rig.Settings(), new_bytes) << label;
    ASSERT_GE(std::count(steps.begin(), steps.end(), "Write"), 3) << label;
  }
  if (InPlace(scenario) || scenario == Scenario::SaveHardLinked) {
    ASSERT_EQ(std::count(steps.begin(), steps.end(), "OpenForRewriting VELTRANE.INI"), 1) << label;
    ASSERT_EQ(std::count(steps.begin(), steps.end(), "Truncate"),
              scenario == Scenario::InPlaceGrowing ? 0 : 1)
        << label;
  }

  for (std::size_t k = 1; k <= steps.size(); ++k) {
    for (int error : InjectedErrors) {
      rig.Prepare(scenario);
      rig.Faults->FailStep(static_cast<int>(k), error);
      const std::string step = steps[k - 1];
      const Expectation expected = Expected(scenario, steps, k, error);
      const std::optional<int> number = RunOnce(rig, scenario);
      ++tally.Injected;
      tally.Steps.insert(std::string(label) + " " + step.substr(0, step.find(' ')));
      const std::string where = std::string(label) + ", step " + std::to_string(k) + " " + step +
                                ", errno " + std::to_string(error);
      bool ok = true;
      auto check = [&](bool good, const std::string& what) {
        EXPECT_TRUE(good) << where << ": " << what;
        ok = ok && good;
      };
      check(number == expected.Number,
            "stopped with " + (number ? std::to_string(*number) : std::string("nothing")) +
                ", expected " +
                (expected.Number ? std::to_string(*expected.Number) : std::string("nothing")));
      std::optional<std::string> content = old_bytes;
      if (expected.After == Content::New) content = new_bytes;
      if (expected.After == Content::NewUncut)
        content = new_bytes + old_bytes->substr(new_bytes.size());
      check(rig.Settings() == content,
            "VELTRANE.INI is not the " +
                std::string(expected.After == Content::Old ? "old" : "new") +
                " file: " + testing::PrintToString(rig.Settings()));
      std::vector<std::string> names_after = rig.Names();
      if (expected.After != Content::Old && scenario == Scenario::SaveWithoutFile) {
        check(names_after == std::vector<std::string>{"VELTRANE.INI"}, "names left behind");
      } else if (expected.CopyLeft) {
        check(names_after.size() == names_before.size() + 1 &&
                  std::any_of(names_after.begin(), names_after.end(),
                              [](const std::string& name) { return name.ends_with(".tmp"); }),
              "no copy left beside it: " + testing::PrintToString(names_after));
      } else {
        check(names_after == names_before,
              "a temporary file or other name left behind: " + testing::PrintToString(names_after) +
                  " before " + testing::PrintToString(names_before));
      }
      check(rig.OpenHandles() == handles_before, "a handle left open");
      tally.Survived += ok;
    }
  }
}

void RunAllScenarios(Rig& rig, const char* kind, Tally& tally) {
  const std::pair<Scenario, const char*> scenarios[] = {
      {Scenario::Load, "load"},
      {Scenario::SaveOverFile, "save over a file"},
      {Scenario::SaveWithoutFile, "save without a file"},
      {Scenario::SaveThroughLink, "save through a link"},
      {Scenario::InPlaceGrowing, "save in place, growing"},
      {Scenario::InPlaceShrinking, "save in place, shrinking"},
      {Scenario::SaveHardLinked, "save with a second name"},
  };
  for (const auto& [scenario, name] : scenarios) {
    RunMatrix(rig, scenario, (std::string(kind) + " " + name).c_str(), tally);
  }
}

TEST(SettingsFaultMatrixTest, EveryStepFailingWithEachErrorStopsCleanly) {
  Tally tally;
  MemoryRig memory;
  RunAllScenarios(memory, "memory", tally);
  RealRig real;
  RunAllScenarios(real, "real", tally);
  std::printf("fault matrix: %d faults injected at %zu steps, %d survived\n", tally.Injected,
              tally.Steps.size(), tally.Survived);
  RecordProperty("FaultsInjected", tally.Injected);
  RecordProperty("FaultsSurvived", tally.Survived);
  EXPECT_EQ(tally.Survived, tally.Injected);
  EXPECT_GT(tally.Injected, 400);
}

// A second fault while an in-place rewrite puts the old bytes back: the run stops with the
// first error, closes the file, and keeps the complete new file beside it where there is one
// (the file has a second name), since VELTRANE.INI may now hold a mix.
TEST(SettingsFaultMatrixTest, AFaultDuringTheRestoreStopsWithTheFirstErrorAndKeepsTheCopy) {
  const std::string new_bytes = FormatSettings(NumberedState("NEW LINE ").SettingsLines);
  struct Case {
    const char* name;
    const std::string& old_bytes;
    bool hard_link;  // else the directory refuses new files: no copy can be made
  };
  const Case cases[] = {{"refusing directory, growing", ShortOldBytes, false},
                        {"refusing directory, shrinking", OldBytes, false},
                        {"second name, growing", ShortOldBytes, true},
                        {"second name, shrinking", OldBytes, true}};
  int restores = 0;
  for (const Case& c : cases) {
    auto prepare = [&] {
      auto files = std::make_unique<MemoryFileSystem>(c.old_bytes);
      if (c.hard_link) files->SetHardLink("other.ini", "VELTRANE.INI");
      files->SetDirectoryWritable(c.hard_link);
      files->SetWriteLimit(150);
      return files;
    };
    std::vector<std::string> steps;
    {
      auto files = prepare();
      SaveSettings(NumberedState("NEW LINE "), *files, RunningProcess());
      steps = files->Steps();
    }
    // From the rewrite's first read back (after the copy beside it) to its first flush.
    const auto opened =
        std::find(std::find(steps.begin(), steps.end(), "OpenForRewriting VELTRANE.INI"),
                  steps.end(), "Read");
    ASSERT_NE(opened, steps.end()) << c.name;
    const auto flushed = std::find(opened, steps.end(), "Sync");
    for (auto first = opened; first <= flushed; ++first) {
      if (*first != "Write" && *first != "Sync") continue;
      const int k = static_cast<int>(first - steps.begin()) + 1;
      std::vector<std::string> failed_steps;
      {
        auto files = prepare();
        files->FailStep(k, ENOSPC);
        EXPECT_EQ(
            StopOf([&] { SaveSettings(NumberedState("NEW LINE "), *files, RunningProcess()); }), 61)
            << c.name << " " << k;
        EXPECT_EQ(files->File(), c.old_bytes) << c.name << " step " << k << ": restored";
        EXPECT_EQ(files->Names().size(), c.hard_link ? 2u : 1u) << c.name << ": copy removed";
        failed_steps = files->Steps();
      }
      for (int j = k + 1; j <= static_cast<int>(failed_steps.size()); ++j) {
        const std::string& step = failed_steps[j - 1];
        if (step != "Write" && step != "Truncate" && step != "Sync") continue;
        const std::string where = std::string(c.name) + ", step " + std::to_string(k) + " then " +
                                  std::to_string(j) + " " + step;
        auto files = prepare();
        files->FailStep(k, ENOSPC);
        files->FailStep(j, EIO);
        EXPECT_EQ(
            StopOf([&] { SaveSettings(NumberedState("NEW LINE "), *files, RunningProcess()); }), 61)
            << where;
        EXPECT_EQ(files->OpenHandles(), 0) << where;
        std::vector<std::string> copies;
        for (const std::string& name : files->Names()) {
          if (name.ends_with(".tmp")) copies.push_back(name);
        }
        if (c.hard_link) {
          ASSERT_EQ(copies.size(), 1u) << where;
          EXPECT_EQ(files->FileAt(copies[0]), new_bytes) << where;
        } else {
          EXPECT_TRUE(copies.empty()) << where;
        }
        ++restores;
      }
    }
  }
  EXPECT_GE(restores, 20);
}

}  // namespace fault

// Saving on real files keeps what the old file was: its owner, group, mode, ACL, extended
// attributes and other names, by carrying them over to the new file or by rewriting the old
// one in place where the rename cannot keep them. Cases with another user run the save in a
// child that drops to uid and gid 65534 (so they need root); cases with a small file system
// mount a tmpfs (so they need the right to mount). Each skips and says why otherwise.
namespace rights {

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

}  // namespace rights

// Saving on a machine shared with other users, on real files: a link another user planted in
// a sticky directory, a temporary file that nobody else may open until it is complete,
// signals that wait for a save once begun, in-place rewrites that a lock keeps apart, and a
// read-only directory holding a writable file. Cases with another user run it as uid 65534
// in a child (so they need root); cases with a mount need the right to mount. Each skips and
// says why otherwise. Children are driven by states (pipes, /proc), never by time.
namespace sharing {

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

}  // namespace sharing

}  // namespace
}  // namespace zelkora
