// Saving VELTRANE.INI through the in-memory file system and process: what is written, where,
// under which names, and which steps the signals wait over.
#include "settings/settings_save.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/memory_file_system.h"
#include "support/settings_files.h"
#include "support/settings_text.h"
#include "support/stop_of.h"

namespace zelkora {
namespace {

// Drives SaveSettings and SettingsLock against a MemoryFileSystem and then judges the outcome from
// the bytes, names, modes and handles left in it. StopOf turns the way a call ends into a value:
// nothing when it ran through, otherwise the number it stopped with, here 75 for a target the save
// refuses. Steps() gives the recorded operations by name, so a test can tell which route a save
// took. A hook runs before and after a step, which lets a test change the disk or raise a signal
// in the middle of a save.
TEST(SaveSettingsTest, WritesThe33LinesAndKeepsFilesThatNeedNoQuotesByteForByte) {
  MemoryFileSystem none;
  SetupState state;
  state.SettingsLines[1] = "VELT123";
  state.SettingsLines[2] = "NODE";
  SaveSettings(state, none, none.ProcessSeam());
  // Index 1 holds the first line of the file. The two lines set here and 31 empty ones make 33, so
  // unset lines are still written, as bare line ends.
  EXPECT_EQ(none.File(), "VELT123\r\nNODE\r\n" + Lines(31, ""));
  EXPECT_EQ(none.Names(), std::vector<std::string>{"VELTRANE.INI"}) << "no temporary file left";
  EXPECT_EQ(none.OpenHandles(), 0);

  MemoryFileSystem typical(Fixture("typical.ini"));
  SaveSettings(Loaded(typical), typical, typical.ProcessSeam());
  EXPECT_EQ(typical.File(), Fixture("typical.ini"));
}

TEST(SaveSettingsTest, AHandEditedFileSurvivesALoadAndASave) {
  MemoryFileSystem files(Fixture("hand_edited.ini"));
  SetupState state = Loaded(files);
  SaveSettings(state, files, files.ProcessSeam());
  std::string bytes = *files.File();
  const std::string head = "VELT042\r\nNODE\r\n\"C:\\A,B\\\"\r\nC:\\OUT\\\r\nC:\\LOG\\\r\n";
  EXPECT_EQ(bytes.substr(0, head.size()), head) << "line 3 between quotes, the rest in place";
  MemoryFileSystem again(bytes);
  EXPECT_EQ(Loaded(again).SettingsLines, state.SettingsLines);
  EXPECT_EQ(bytes.find("extra"), std::string::npos) << "lines after 33 are dropped";
}

TEST(SaveSettingsTest, AFileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  MemoryFileSystem files(Fixture("typical.ini"));
  files.SetFile(Fixture("typical.ini"), 0444);
  SetupState state = Loaded(files);
  EXPECT_EQ(state.SettingsLines[1], "VELT123") << "a read-only file loads";
  // The state must differ from the file here: saving it unchanged would give the same bytes, and
  // the comparison below could not tell a refused save from one that went through.
  state.SettingsLines[1] = "VELT999";
  EXPECT_EQ(StopOf([&] { SaveSettings(state, files, files.ProcessSeam()); }), 75);
  EXPECT_EQ(files.File(), Fixture("typical.ini"));
  EXPECT_EQ(files.Names(), std::vector<std::string>{"VELTRANE.INI"});
}

TEST(SaveSettingsTest, FollowsSymbolicLinksAndKeepsThem) {
  SetupState state;
  state.SettingsLines[1] = "NEW";
  const std::string written = FormatSettings(state.SettingsLines);

  MemoryFileSystem linked;
  linked.SetDirectory("conf");
  linked.SetFileAt("conf/real.ini", Lines(33), 0640);
  // Two hops: VELTRANE.INI leads to conf/link2, whose target real.ini is looked up in conf and
  // gives conf/real.ini. Resolved from the starting directory it would name a file that does not
  // exist, and the save would end up elsewhere.
  linked.SetLink("VELTRANE.INI", "conf/link2");
  linked.SetLink("conf/link2", "real.ini");  // relative to the link's own directory
  EXPECT_EQ(Loaded(linked).SettingsLines[1], "L");
  SaveSettings(state, linked, linked.ProcessSeam());
  EXPECT_EQ(linked.FileAt("conf/real.ini"), written);
  EXPECT_EQ(linked.Names(),
            (std::vector<std::string>{"VELTRANE.INI", "conf", "conf/link2", "conf/real.ini"}));
  FileStatus status;
  // LinkStatus reports on the name itself. A save that renamed its new file over VELTRANE.INI
  // would leave an ordinary file here, with the right settings but the link lost.
  ASSERT_EQ(linked.LinkStatus("VELTRANE.INI", status), 0);
  EXPECT_EQ(status.Kind, FileKind::SymbolicLink);
  ASSERT_EQ(linked.Status("conf/real.ini", status), 0);
  EXPECT_EQ(status.Mode, 0640u) << "the new file keeps the old one's mode";

  // A link to a missing file loads as empty settings, and the save creates the file it points to
  // instead of replacing the link.
  MemoryFileSystem dangling;
  dangling.SetLink("VELTRANE.INI", "made.ini");
  EXPECT_EQ(Loaded(dangling).SettingsLines, SettingsImage());
  SaveSettings(state, dangling, dangling.ProcessSeam());
  EXPECT_EQ(dangling.FileAt("made.ini"), written);

  // A loop also loads as empty settings, but a save has no final name to write to, so it stops and
  // leaves both links.
  MemoryFileSystem loop;
  loop.SetLink("VELTRANE.INI", "other");
  loop.SetLink("other", "VELTRANE.INI");
  EXPECT_EQ(Loaded(loop).SettingsLines, SettingsImage());
  EXPECT_EQ(StopOf([&] { SaveSettings(state, loop, loop.ProcessSeam()); }), 75);
  EXPECT_EQ(loop.Names(), (std::vector<std::string>{"VELTRANE.INI", "other"}));
}

TEST(SaveSettingsTest, NeverReplacesWhatIsNotAnOrdinaryFile) {
  MemoryFileSystem directory;
  directory.SetDirectory("VELTRANE.INI");
  EXPECT_EQ(StopOf([&] { SaveSettings(SetupState(), directory, directory.ProcessSeam()); }), 75);
  MemoryFileSystem fifo;
  fifo.SetFifo("VELTRANE.INI");
  EXPECT_EQ(StopOf([&] { SaveSettings(SetupState(), fifo, fifo.ProcessSeam()); }), 75);
  // The name alone would not prove much, since a replaced fifo keeps it. File() returning nothing
  // shows that no ordinary file has taken its place.
  EXPECT_EQ(fifo.Names(), std::vector<std::string>{"VELTRANE.INI"});
  EXPECT_EQ(fifo.File(), std::nullopt);
}

TEST(SaveSettingsTest, RewritesInPlaceWhereTheDirectoryRefusesANewFile) {
  SetupState state;
  state.SettingsLines[2] = "HUB";
  MemoryFileSystem files(Lines(33));
  files.SetDirectoryWritable(false);
  SaveSettings(state, files, files.ProcessSeam());
  EXPECT_EQ(files.File(), FormatSettings(state.SettingsLines));
  // The bytes would be the same after a rename, so only the recorded step proves that the existing
  // file was opened and rewritten.
  bool rewritten = false;
  for (const std::string& step : files.Steps()) rewritten |= step.starts_with("OpenForRewriting");
  EXPECT_TRUE(rewritten);

  MemoryFileSystem none;
  none.SetDirectoryWritable(false);
  EXPECT_EQ(StopOf([&] { SaveSettings(state, none, none.ProcessSeam()); }), 75)
      << "no file to rewrite";
  EXPECT_EQ(none.File(), std::nullopt);
}

TEST(SaveSettingsTest, AFileOnlyItsGroupMayWriteIsWritable) {
  // None of these modes lets the owner write: 0464 and 0060 give the write bit to the group, 0446
  // to others. A check of the owner's bit alone would refuse all three.
  for (unsigned mode : {0464u, 0060u, 0446u}) {
    MemoryFileSystem files;
    files.SetFile(Lines(33), mode);
    EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), files, files.ProcessSeam()); }),
              std::nullopt)
        << std::oct << mode;
    EXPECT_EQ(files.File(), FormatSettings(NumberedState("NEW ").SettingsLines))
        << std::oct << mode;
    EXPECT_EQ(files.NodeAt("VELTRANE.INI")->Mode, mode) << "the mode stays";
  }
}

// "VELTRANE.INI.<16 hex digits>.tmp" for the random number `number`.
std::string TemporaryFor(std::uint64_t number) {
  char name[64];
  // Zero padding keeps the names at one length: 0x25 gives VELTRANE.INI.0000000000000025.tmp. That
  // is 33 characters, well inside the buffer.
  std::snprintf(name, sizeof name, "VELTRANE.INI.%016llx.tmp",
                static_cast<unsigned long long>(number));
  return name;
}

TEST(SaveSettingsTest, TemporaryNamesComeFromTheRandomSourceAndPlantedOnesAreLeftAlone) {
  const std::string planted = Lines(33, "PLANTED ");
  for (bool in_place : {false, true}) {
    MemoryFileSystem files(Lines(33));
    if (in_place) files.SetHardLink("other.ini", "VELTRANE.INI");  // a copy beside, then in place
    // Another user made the names of the first numbers the source gives.
    const std::vector<std::uint64_t> numbers = {0, 0x25, ~0ull, 0x0123456789abcdefull};
    // The save draws these four numbers first, so its first four names are all taken and it has to
    // go on to a fifth.
    files.OwnProcess().QueueRandom(numbers);
    for (std::uint64_t number : numbers) files.SetFileAt(TemporaryFor(number), planted, 0644);
    std::vector<std::string> created;
    files.SetHook([&](int, const std::string& step, bool after) {
      // "CreateNew " is 10 characters long, so the rest is the path. Recording before the step
      // counts the refused tries as well.
      if (!after && step.starts_with("CreateNew ")) created.push_back(step.substr(10));
    });
    ASSERT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), files, files.ProcessSeam()); }),
              std::nullopt);
    EXPECT_EQ(files.File(), FormatSettings(NumberedState("NEW ").SettingsLines));
    ASSERT_EQ(created.size(), numbers.size() + 1) << "one try for each planted name, then its own";
    for (std::size_t i = 0; i < numbers.size(); ++i)
      EXPECT_EQ(created[i], TemporaryFor(numbers[i]));
    for (std::uint64_t number : numbers) {
      EXPECT_EQ(files.FileAt(TemporaryFor(number)), planted) << "never opened nor removed";
    }
    // Unchanged bytes would not reveal a planted file that was merely opened, so the steps are
    // searched too: the refused CreateNew is the only step that may end with a planted name.
    for (const std::string& step : files.Steps()) {
      for (std::uint64_t number : numbers) {
        EXPECT_FALSE(step.ends_with(TemporaryFor(number)) && !step.starts_with("CreateNew "))
            << step;
      }
    }
    // Four planted names plus VELTRANE.INI make 5; in place, other.ini makes 6.
    EXPECT_EQ(files.Names().size(), numbers.size() + (in_place ? 2 : 1)) << "its own is gone";
  }
}

TEST(SaveSettingsTest, ASignalFromTheFirstChangeOnDiskToTheEndWaitsForTheSave) {
  const std::string old_bytes = Lines(33, "OLD ");
  const std::string new_bytes = FormatSettings(NumberedState("NEW ").SettingsLines);
  struct Route {
    const char* name;
    bool hard_link;  // a copy beside it, then the rewrite in place
    bool refusing;   // no new name: in place without a copy
  };
  for (const Route route :
       {Route{"rename", false, false}, Route{"in place with a copy", true, false},
        Route{"in place", false, true}}) {
    // The probe and every signalled run start from this same set-up, so step k is the same
    // operation in both.
    auto prepare = [&](MemoryFileSystem& files) {
      files.SetFile(old_bytes);
      if (route.hard_link) files.SetHardLink("other.ini", "VELTRANE.INI");
      files.SetDirectoryWritable(!route.refusing);
      // Small writes split the file over several steps, so signals also land while it is half
      // written.
      files.SetWriteLimit(100);
    };
    // A run without a signal supplies the number of steps and their names.
    MemoryFileSystem probe;
    prepare(probe);
    SaveSettings(NumberedState("NEW "), probe, probe.ProcessSeam());
    const int steps = probe.StepCount();
    // The signal comes just before step k, or just after it.
    for (int k = 1; k <= steps; ++k) {
      for (bool after : {false, true}) {
        MemoryFileSystem files;
        prepare(files);
        bool ended = false;  // the signal ended the process: nothing more happens
        files.SetHook([&](int step, const std::string&, bool is_after) {
          if (step == k && is_after == after && files.OwnProcess().Raise(SIGTERM)) {
            ended = true;
            // The code under test keeps running after its simulated death, so every later step
            // must fail or it would still change the disk. A signal before step k makes k itself
            // fail; one after it lets k stand and fails from k + 1.
            files.FailFrom(after ? k + 1 : k, EIO);
          }
        });
        const std::string where = std::string(route.name) + ", step " + std::to_string(k) +
                                  (after ? " after" : " before") + ": " + probe.Steps()[k - 1];
        // The stop number is ignored on purpose: after a simulated death it only reflects the
        // injected EIO.
        StopOf([&] { SaveSettings(NumberedState("NEW "), files, files.ProcessSeam()); });
        std::vector<std::string> names = files.Names();
        if (ended) {
          // It took effect at once: nothing on disk had changed yet, or the save had ended.
          const bool save_ended = k == steps && probe.Steps()[k - 1] == "ReleaseSignals";
          // The new bytes are right only when the signal came at the final ReleaseSignals; at any
          // earlier step a signal that ends the process must find the old file untouched.
          EXPECT_EQ(files.File(), save_ended ? new_bytes : old_bytes) << where;
        } else {
          // It waited: the save ended whole first, and then the signal took effect.
          EXPECT_EQ(files.File(), new_bytes) << where;
          EXPECT_EQ(files.OwnProcess().DeliveredAtRelease(), std::vector<int>{SIGTERM}) << where;
        }
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& name) { return name.ends_with(".tmp"); }),
                  0)
            << where;
        EXPECT_FALSE(files.OwnProcess().Holding()) << where;
      }
    }
  }
}

TEST(SaveSettingsTest, AFileWithOtherNamesInAStickyDirectoryThatAnyoneMayWriteIsLeftAlone) {
  const std::string old_bytes = Lines(33, "OLD ");
  MemoryFileSystem files(old_bytes);
  files.SetDirectoryMode(01777);
  // Both names now share one file, so an in-place rewrite of VELTRANE.INI would change
  // root-only.ini too.
  files.SetHardLink("root-only.ini", "VELTRANE.INI");
  EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), files, files.ProcessSeam()); }), 75);
  EXPECT_EQ(files.FileAt("root-only.ini"), old_bytes);
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"VELTRANE.INI", "root-only.ini"}));

  // One linked there after the walk found it alone.
  MemoryFileSystem later(old_bytes);
  later.SetDirectoryMode(01777);
  later.SetDirectoryWritable(false);  // in place
  later.SetHook([&](int, const std::string& step, bool after) {
    // The link appears when the file is already open, so a check made only during the walk would
    // miss it. The names have to be counted again once the lock is held.
    if (!after && step == "Lock") later.SetHardLink("root-only.ini", "VELTRANE.INI");
  });
  EXPECT_EQ(StopOf([&] { SaveSettings(NumberedState("NEW "), later, later.ProcessSeam()); }), 75);
  EXPECT_EQ(later.FileAt("root-only.ini"), old_bytes);
  EXPECT_EQ(later.OpenHandles(), 0);
}

// Between the lock's walk and its open another saver renamed its file in: the lock is taken
// on that file, and only a name that keeps leading elsewhere stops it (75).
TEST(SettingsLockTest, TakesTheFileThatASaverRenamedInBetweenTheWalkAndTheOpen) {
  // One swap settles on the next try; 1000 outlast the tries the lock makes.
  for (int swaps : {1, 1000}) {
    MemoryFileSystem files(Lines(33, "OLD "));
    int made = 0;
    files.SetHook([&](int, const std::string& step, bool after) {
      // The swap falls just before the open, so the file opened is not the one the walk saw. With
      // one swap, the walk sees OLD, the open meets NEW1, and the following try finds NEW1 both
      // times.
      if (!after && step == "OpenForRewriting VELTRANE.INI" && made < swaps) {
        ++made;
        files.SetFile(Lines(33, "NEW" + std::to_string(made) + " "));
      }
    });
    SettingsLock lock(files, files.ProcessSeam());
    const std::optional<int> stop = StopOf([&] { lock.Take(); });
    if (swaps == 1000) {
      EXPECT_EQ(stop, 75) << "a name that never settles";
      continue;
    }
    ASSERT_EQ(stop, std::nullopt);
    char first[4] = {};
    std::size_t got = 0;
    // Reading through the handle shows which file is locked, whatever the name leads to now. Four
    // bytes are enough for "NEW1", and since no terminator is stored, the string is built from the
    // count read.
    ASSERT_EQ(files.Read(lock.Handle(), 0, first, sizeof first, got), 0);
    EXPECT_EQ(std::string(first, got), "NEW1") << "the locked file is the one renamed in";
  }
}

}  // namespace
}  // namespace zelkora
