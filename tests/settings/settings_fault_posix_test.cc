// The fault matrix: every step of loading and saving VELTRANE.INI fails in turn with each
// of a set of errors, in memory and on real files. Each failure must stop with the error
// number of its step, leave VELTRANE.INI as it was (or absent), and leave no temporary file
// and no open handle behind; where a step's failure is no failure (a missing name at the
// existence test), the run must go on as without the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

}  // namespace
}  // namespace zelkora
