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
#include "setup/file_system.h"
#include "setup/settings_file.h"
#include "setup/temp_directory.h"
#include "support/memory_file_system.h"

namespace zelkora {
namespace {

const int InjectedErrors[] = {ENOENT, EACCES, EROFS, ENOSPC, EIO, EMFILE};

// The error number of each injected code while loading, and while saving.
const std::map<int, int> LoadNumbers = {{ENOENT, 53}, {EACCES, 75}, {EROFS, 70},
                                        {ENOSPC, 61}, {EIO, 57},    {EMFILE, 67}};
const std::map<int, int> SaveNumbers = {{ENOENT, 75}, {EACCES, 75}, {EROFS, 70},
                                        {ENOSPC, 61}, {EIO, 25},    {EMFILE, 67}};

std::string Lines(int count, const std::string& text) {
  std::string bytes;
  for (int n = 0; n < count; ++n) bytes += text + "\r\n";
  return bytes;
}

const std::string OldBytes = Lines(33, "OLD SETTINGS LINE");

SetupState NewState() {
  SetupState state;
  for (int n = 1; n <= 33; ++n) state.SettingsLines[n] = "NEW LINE " + std::to_string(n);
  return state;
}

enum class Scenario { Load, SaveOverFile, SaveWithoutFile, SaveThroughLink };

struct Expectation {
  std::optional<int> Number;  // nothing: the run completes
  bool NewFile = false;       // the new file is in place afterwards
};

// What the tables call for when step `step` of the scenario fails with `error`; `renamed`:
// the new file was renamed into place by an earlier step.
Expectation Expected(Scenario scenario, const std::string& step, bool renamed, int error) {
  auto is = [&](const char* name) { return step.starts_with(name); };
  if (renamed) {
    // Only an I/O error from the directory's flush says the name may not be on disk.
    if (is("Sync") && error == EIO) return {25, true};
    return {std::nullopt, true};
  }
  if (scenario == Scenario::Load) {
    if (is("Status") && error == ENOENT) return {};  // no file: 33 empty lines
    return {LoadNumbers.at(error)};
  }
  bool exists = scenario != Scenario::SaveWithoutFile;
  if (is("LinkStatus") || is("ReadLink")) {
    if (error == ENOENT && is("LinkStatus"))
      return {std::nullopt, true};  // taken as no file: one is created
    return {error == EIO ? 57 : SaveNumbers.at(error)};
  }
  if (is("CreateNew")) {
    if (error == EACCES && exists) return {std::nullopt, true};  // rewritten in place
    if (error == ENOSPC || error == EMFILE) return {67};
  }
  if (is("Rename") && error == ENOSPC) return {67};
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
      files_->SetFile(OldBytes);
    }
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
      WriteFile("VELTRANE.INI", OldBytes);
    }
    faulty_ = std::make_unique<FaultyFileSystem>(*posix_);
    Faults = faulty_.get();
  }
  FileSystem& Files() override { return *faulty_; }
  std::optional<std::string> Settings() override { return ReadFile("VELTRANE.INI"); }
  std::vector<std::string> Names() override { return NamesUnder("."); }
  int OpenHandles() override { return OpenDescriptors(); }

 private:
  TempDirectory directory_;
  std::unique_ptr<FileSystem> posix_ = MakeFileSystem();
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
  try {
    if (scenario == Scenario::Load) {
      SetupState state;
      LoadSettings(state, rig.Files());
    } else {
      SaveSettings(NewState(), rig.Files());
    }
  } catch (const Failure& failure) {
    return failure.Number;
  }
  return std::nullopt;
}

void RunMatrix(Rig& rig, Scenario scenario, const char* label, Tally& tally) {
  rig.Prepare(scenario);
  const std::vector<std::string> names_before = rig.Names();
  const std::optional<std::string> old_bytes = rig.Settings();
  const int handles_before = rig.OpenHandles();
  ASSERT_EQ(RunOnce(rig, scenario), std::nullopt) << label << ": the run without faults";
  const std::vector<std::string> steps = rig.Faults->Steps();
  const std::string new_bytes = FormatSettings(NewState().SettingsLines);
  if (scenario == Scenario::Load) {
    ASSERT_GE(std::count(steps.begin(), steps.end(), "Read"), 3) << label;
  } else {
    ASSERT_EQ(rig.Settings(), new_bytes) << label;
    ASSERT_GE(std::count(steps.begin(), steps.end(), "Write"), 3) << label;
  }

  for (std::size_t k = 1; k <= steps.size(); ++k) {
    for (int error : InjectedErrors) {
      rig.Prepare(scenario);
      rig.Faults->FailStep(static_cast<int>(k), error);
      const std::string step = steps[k - 1];
      const bool renamed =
          std::any_of(steps.begin(), steps.begin() + (k - 1),
                      [](const std::string& s) { return s.starts_with("Rename"); });
      const Expectation expected = Expected(scenario, step, renamed, error);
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
      check(rig.Settings() == (expected.NewFile ? new_bytes : old_bytes), "VELTRANE.INI changed");
      std::vector<std::string> names_after = rig.Names();
      if (expected.NewFile && scenario == Scenario::SaveWithoutFile) {
        check(names_after == std::vector<std::string>{"VELTRANE.INI"}, "names left behind");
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

}  // namespace
}  // namespace zelkora
