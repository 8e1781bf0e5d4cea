/*
 * Runs the settings options against an in-memory VELTRANE.INI and compares the status, the output,
 * the errors and the bytes left behind. RunOptions makes a new file system for one run, while
 * RunWith takes the caller's, so a test can give several commands to one file or look at the steps
 * taken. Expected files start as an image of 33 lines, often the typical one with a few lines
 * changed. The status tells the ends apart: 2 for refused words, 255 for a file that cannot be
 * read or saved, 1 for findings or for a file that --check or --get misses.
 */
#include "program/settings_options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program/settings_names.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "support/memory_file_system.h"
#include "support/run_fixture.h"
#include "support/settings_text.h"

namespace zelkora {
namespace {

struct Outcome {
  OptionsResult Result;
  // Empty when there is no VELTRANE.INI after the run, so a refused --set in an empty directory
  // must leave it empty.
  std::optional<std::string> File;
};

// Gives one command to a file system of its own, holding these bytes or, for nullopt, no file. The
// charset governs both how the words are read and how values are printed.
Outcome RunOptions(const std::vector<std::string>& words, const std::optional<std::string>& file,
                   Charset charset = Charset::Utf8) {
  MemoryFileSystem files;
  if (file) files.SetFile(*file);
  OptionsResult result =
      RunSettingsOptions(ReadCommandLine(words), charset, files, files.ProcessSeam());
  EXPECT_EQ(files.OpenHandles(), 0);
  // One name at most, not exactly one: a run that starts without a file and saves nothing leaves
  // none. A new file left over from a save would make two.
  EXPECT_LE(files.Names().size(), 1u) << "nothing but VELTRANE.INI is left";
  return {result, files.File()};
}

// Puts --set before each assignment as a word of its own: {"inbound=a"} becomes {"--set",
// "inbound=a"}. The order is kept, which matters where a later assignment depends on an earlier
// one.
std::vector<std::string> SetWords(std::initializer_list<std::string> assignments) {
  std::vector<std::string> words;
  for (const std::string& assignment : assignments) {
    words.push_back("--set");
    words.push_back(assignment);
  }
  return words;
}

// --show's lines, each as one --set.
std::vector<std::string> SetWordsOfShown(const std::string& shown) {
  std::vector<std::string> words;
  // Each pass takes the text up to the next LF, without the LF, and goes on one character after
  // it. Lines are not split at their =, so a value that holds one stays whole. Text after the last
  // LF would be left out, but --show ends each line with one.
  for (std::size_t start = 0, end; (end = shown.find('\n', start)) != std::string::npos;
       start = end + 1) {
    words.push_back("--set");
    words.push_back(shown.substr(start, end - start));
  }
  return words;
}

// A node after a hub run: VELTRANE.ALL and the hub's door 26 kept.
SettingsImage NodeAfterHub() {
  return Changed(TypicalRunLines(), {{1, "VELTRANE.ALL"}, {32, "SUITSW|SS.CFG|C:\\SS\\"}});
}

// Checks both directions on each line, name from number and number from name, so that the two
// cannot drift apart.
TEST(SettingsNames, OneNamePerLineInTheFilesOrder) {
  const char* network[] = {"network-id", "role",          "inbound",
                           "outbound",   "log-directory", "hub-directory"};
  for (int line = 1; line <= SettingsLineCount; ++line) {
    const std::string name = line <= 6 ? network[line - 1] : "door." + std::to_string(line - 6);
    EXPECT_EQ(SettingName(line), name);
    EXPECT_EQ(SettingLine(name), line);
  }
  // The numbers just outside 1 to 27 have no line, and the case of a name counts.
  EXPECT_EQ(SettingLine("door.0"), std::nullopt);
  EXPECT_EQ(SettingLine("door.28"), std::nullopt);
  EXPECT_EQ(SettingLine("Inbound"), std::nullopt);
}

TEST(SetOption, EachNameStoresWhatItsPromptOrTheCommandTailStores) {
  const std::string typical = IniBytes(TypicalRunLines());
  const std::string hub = IniBytes(HubWithDoors());
  struct {
    const char* name;
    // The bytes before the run. They decide what a door assignment may do, since doors 25 to 27
    // can be filled on a hub but not on a node.
    std::string file;
    // Applied from left to right. In hub_door_after_the_hub_directory the first assignment makes
    // the hub on which the second may fill door.27. The role is judged by the end result instead,
    // so role=HUB may stand before the hub-directory that makes it true.
    std::vector<std::string> assignments;
    // Values are stored in upper case and directories with a final backslash, but blanks differ by
    // setting. For inbound, " d:\in" with two blanks after it keeps the leading blank and loses
    // the trailing ones. For hub-directory it is the reverse: leading blanks go, and "c:\a,b" with
    // two blanks after it keeps them before the added backslash. A door's CFG name keeps its
    // trailing blanks, while its directory loses them.
    SettingsImage expected;
  } cases[] = {
      {"id_gets_velt", typical, {"network-id=9a"}, Changed(TypicalRunLines(), {{1, "VELT9A"}})},
      {"id_keeps_its_velt",
       typical,
       {"network-id=velt77"},
       Changed(TypicalRunLines(), {{1, "VELT77"}})},
      {"id_makes_a_hub_a_node",
       hub,
       {"network-id=5"},
       Changed(HubWithDoors(), {{1, "VELT5"}, {2, "NODE"}, {6, ""}})},
      {"directory_trimmed_with_backslash",
       typical,
       {"inbound= d:\\in  "},
       Changed(TypicalRunLines(), {{3, " D:\\IN\\"}})},
      {"directory_keeps_its_backslash",
       typical,
       {"outbound=e:\\x\\", "log-directory=\xc3\xa9"},
       Changed(TypicalRunLines(), {{4, "E:\\X\\"}, {5, "\x82\\"}})},
      {"hub_directory_makes_a_hub",
       typical,
       {"hub-directory=  c:\\hub"},
       Changed(TypicalRunLines(), {{1, "VELTRANE.ALL"}, {2, "HUB"}, {6, "C:\\HUB\\"}})},
      {"hub_directory_keeps_a_comma",
       typical,
       {"hub-directory=c:\\a,b  "},
       Changed(TypicalRunLines(), {{1, "VELTRANE.ALL"}, {2, "HUB"}, {6, "C:\\A,B  \\"}})},
      {"empty_hub_directory_makes_a_node",
       hub,
       {"hub-directory="},
       Changed(HubWithDoors(), {{2, "NODE"}, {6, ""}})},
      {"door_from_its_two_answers",
       typical,
       {"door.2=lm.cfg  |c:\\lm  "},
       Changed(TypicalRunLines(), {{8, "LANTERN|LM.CFG  |C:\\LM\\"}})},
      {"door_as_shown",
       typical,
       {"door.2=LANTERN|lm.cfg|c:\\lm"},
       Changed(TypicalRunLines(), {{8, "LANTERN|LM.CFG|C:\\LM\\"}})},
      {"door_with_empty_answers",
       typical,
       {"door.3=|"},
       Changed(TypicalRunLines(), {{9, "SPELBOX||\\"}})},
      {"door_whose_cfg_is_its_code",
       typical,
       {"door.1=PEBBLPY|c:\\p"},
       Changed(TypicalRunLines(), {{7, "PEBBLPY|PEBBLPY|C:\\P\\"}})},
      {"door_removed",
       typical,
       {"door.2=a|b", "door.1="},
       Changed(TypicalRunLines(), {{7, ""}, {8, "LANTERN|A|B\\"}})},
      {"hub_door_on_a_hub", hub, {"door.26=s|d"}, Changed(HubWithDoors(), {{32, "SUITSW|S|D\\"}})},
      {"hub_door_after_the_hub_directory",
       typical,
       {"hub-directory=c:\\h", "door.27=s|d"},
       Changed(TypicalRunLines(),
               {{1, "VELTRANE.ALL"}, {2, "HUB"}, {6, "C:\\H\\"}, {33, "SLOTS|S|D\\"}})},
      {"node_gives_back_or_removes_a_hub_door",
       IniBytes(NodeAfterHub()),
       {"door.26=SUITSW|SS.CFG|C:\\SS\\", "role=node"},
       NodeAfterHub()},
      {"node_removes_a_hub_door",
       IniBytes(NodeAfterHub()),
       {"door.26="},
       Changed(NodeAfterHub(), {{32, ""}})},
      {"door_cfg_at_and_255_characters",
       typical,
       {"door.2=@|" + std::string(255, 'd'), "inbound=" + std::string(255, 'i')},
       Changed(TypicalRunLines(), {{3, std::string(255, 'I') + "\\"},
                                   {8, "LANTERN|@|" + std::string(255, 'D') + "\\"}})},
      {"role_of_the_end",
       typical,
       {"role=HUB", "hub-directory=c:\\hub"},
       Changed(TypicalRunLines(), {{1, "VELTRANE.ALL"}, {2, "HUB"}, {6, "C:\\HUB\\"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words;
    for (const std::string& assignment : c.assignments) {
      words.push_back("--set");
      words.push_back(assignment);
    }
    const Outcome outcome = RunOptions(words, c.file);
    // The errors are printed with a failure, since they name the setting that was refused.
    EXPECT_EQ(outcome.Result.Status, 0) << outcome.Result.Errors;
    EXPECT_EQ(outcome.Result.Output, "");
    EXPECT_EQ(outcome.Result.Errors, "");
    // Written as the save writes these lines (a comma between quotes).
    EXPECT_EQ(outcome.File, FormatSettings(c.expected));
  }
}

// Each row must end with status 2, one exact line of error and the old bytes. The length rows pair
// with the test above: 255 characters are stored there, and 256 are refused here.
TEST(SetOption, RefusesWithOneLineNamingTheSettingAndTouchesNothing) {
  const std::string typical = IniBytes(TypicalRunLines());
  const std::string node_after_hub = IniBytes(NodeAfterHub());
  struct {
    const char* name;
    // Empty for the rows about a new file. Such a file has no old values to fall back on, so the
    // assignments must bring an ID or a hub directory, the three directories and a door.
    std::optional<std::string> file;
    std::vector<std::string> assignments;
    // The text after "--set". It starts with the setting's name, or with a colon when the message
    // is about the whole command or an unknown name.
    std::string error;
    // Last and with a default, so that a row names a charset only when its bytes must be read as
    // something other than UTF-8.
    Charset charset = Charset::Utf8;
  } cases[] = {
      {"comma", typical, {"inbound=c:\\a,b"}, "inbound: a comma cannot be stored"},
      {"cr_glyph",
       typical,
       {"network-id=1\xe2\x99\xaa"},
       "network-id: the codes of CR and LF cannot be stored"},
      {"lf_glyph",
       typical,
       {"door.1=a\xe2\x97\x99|b"},
       "door.1: the codes of CR and LF cannot be stored"},
      {"code_26_glyph", typical, {"outbound=\xe2\x86\x92"}, "outbound: code 26 cannot be stored"},
      {"raw_code_26",
       typical,
       {"door.1=a|\x1a"},
       "door.1: code 26 cannot be stored",
       Charset::Cp437},
      {"leading_quote",
       typical,
       {"log-directory= \"q"},
       "log-directory: a directory cannot start with a double quote"},
      {"no_cp437_form",
       typical,
       {"inbound=\xe2\x82\xac"},
       "inbound: the character U+20AC has no code page 437 form"},
      {"not_utf8", typical, {"inbound=\xe9"}, "inbound: the byte 0xE9 is not UTF-8"},
      {"latin1_without_code",
       typical,
       {"inbound=\x9f"},
       "inbound: the character U+009F has no code page 437 form",
       Charset::Ascii},
      {"empty_directory", typical, {"inbound="}, "inbound: a directory cannot be empty"},
      {"empty_id", typical, {"network-id="}, "network-id: the network ID cannot be empty"},
      {"door_without_bar", typical, {"door.1=game.cfg"}, "door.1: the value is CFG|DIRECTORY"},
      {"door_comma", typical, {"door.1=a,b|c"}, "door.1: a comma cannot be stored"},
      {"unknown_name", typical, {"colour=red"}, ": no setting colour"},
      {"near_name",
       typical,
       {"netwrok-id=1"},
       ": no setting netwrok-id (did you mean network-id?)"},
      {"no_such_door",
       typical,
       {"door.28=a|b"},
       ": no setting door.28 (the doors are door.1 to door.27)"},
      // What no prompt stores: longer than the line editor takes, the abort answer, a code
      // that no key types, a bar that would split a door's line.
      {"long_directory",
       typical,
       {"inbound=" + std::string(256, 'x')},
       "inbound: longer than the 255 characters a prompt takes"},
      {"long_id_before_its_velt",
       typical,
       {"network-id=velt" + std::string(256, '1')},
       "network-id: longer than the 255 characters a prompt takes"},
      {"long_door_directory",
       typical,
       {"door.1=a|" + std::string(256, 'd')},
       "door.1: longer than the 255 characters a prompt takes"},
      {"abort_id",
       typical,
       {"network-id=@"},
       "network-id: @ alone abandons the run at its prompt, so no prompt stores it"},
      {"abort_directory",
       typical,
       {"log-directory=@"},
       "log-directory: @ alone abandons the run at its prompt, so no prompt stores it"},
      {"tab",
       typical,
       {"inbound=\tc:\\x"},
       "inbound: code 9 (a tab) is typed by no key at a prompt"},
      {"escape_glyph",
       typical,
       {"door.2=a|\xe2\x86\x90"},
       "door.2: code 27 is typed by no key at a prompt"},
      {"bar_in_a_door",
       typical,
       {"door.1=LANTERN|g.cfg|c:\\g"},
       "door.1: a | in the CFG name or the directory would split the door's line"},
      {"bar_after_the_code",
       typical,
       {"door.1=PEBBLPY|a|b|c"},
       "door.1: a | in the CFG name or the directory would split the door's line"},
      {"missing_equals", typical, {"inbound"}, "inbound: NAME=VALUE is missing its ="},
      {"role_not_a_role", typical, {"role=boss"}, "role: the role is NODE or HUB"},
      {"role_not_the_end",
       typical,
       {"role=HUB"},
       "role: the other settings leave the role NODE, not HUB"},
      {"role_before_a_change",
       IniBytes(HubRunLines()),
       {"role=hub", "network-id=1"},
       "role: the other settings leave the role NODE, not HUB"},
      {"short_hub_directory",
       typical,
       {"hub-directory=c:\\"},
       "hub-directory: a hub directory is longer than 3 characters, as a hub run's is"},
      {"hub_directory_unwritable",
       typical,
       {"hub-directory=c:\\\"a,b"},
       "hub-directory: code 26, or a double quote with a comma, cannot be stored"},
      {"hub_door_on_a_node",
       typical,
       {"door.25=a|b"},
       "door.25: this door is offered only on a hub: set hub-directory before it"},
      {"hub_door_changed_on_a_node",
       node_after_hub,
       {"door.26=x|y"},
       "door.26: this door is offered only on a hub: set hub-directory before it"},
      {"hub_door_before_the_hub",
       typical,
       {"door.25=a|b", "hub-directory=c:\\hub"},
       "door.25: this door is offered only on a hub: set hub-directory before it"},
      {"last_door",
       typical,
       {"door.1="},
       "door: at least one door must take part, as the door screen requires"},
      {"good_then_bad",
       typical,
       {"inbound=d:\\ok", "outbound=c:\\a,b"},
       "outbound: a comma cannot be stored"},
      {"new_file_incomplete",
       std::nullopt,
       {"network-id=1", "door.1=a|b"},
       ": there is no VELTRANE.INI yet, and a new one needs inbound, outbound, log-directory"},
      {"new_file_without_id",
       std::nullopt,
       {"inbound=a", "outbound=b", "log-directory=c", "door.1=a|b"},
       ": there is no VELTRANE.INI yet, and a new one needs network-id (or hub-directory)"},
      {"new_file_without_door",
       std::nullopt,
       {"network-id=1", "inbound=a", "outbound=b", "log-directory=c"},
       " door: at least one door must take part, as the door screen requires"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words;
    for (const std::string& assignment : c.assignments) {
      words.push_back("--set");
      words.push_back(assignment);
    }
    const Outcome outcome = RunOptions(words, c.file, c.charset);
    EXPECT_EQ(outcome.Result.Status, 2);
    // Puts a blank before a setting's name but not before a colon: "zelkora: --set inbound: a
    // comma cannot be stored", but "zelkora: --set: no setting colour". One row brings its own
    // blank and gets no second one.
    const std::string separator = c.error.starts_with(":") || c.error.starts_with(" ") ? "" : " ";
    EXPECT_EQ(outcome.Result.Errors, "zelkora: --set" + separator + c.error + "\n");
    // A refused value has the same status as a usage error, so this flag is what tells the two
    // apart.
    EXPECT_FALSE(outcome.Result.ShowUsage);
    EXPECT_EQ(outcome.Result.Output, "");
    // Also holds where an earlier assignment was good: in good_then_bad the new inbound must not
    // be saved once outbound is refused.
    EXPECT_EQ(outcome.File, c.file) << "the file is untouched";
  }
}

// Settings options do not mix with each other or with a word they do not take. Such a command is
// still recognized as one of theirs, wherever the option stands, and ends in a usage error without
// touching the file.
TEST(SettingsOptions, AnyOtherWordIsAUsageError) {
  const std::vector<std::string> cases[] = {
      {"--show", "--check"},
      {"--check", "x", "y"},
      {"--set"},
      {"--set", "inbound=a", "--show"},
      {"c:\\hub", "--show"},
      {"--set", "inbound=a", "--set"},
  };
  for (const auto& words : cases) {
    SCOPED_TRACE(words.front() + " ... " + words.back());
    EXPECT_TRUE(NamesSettingsOption(words));
    const Outcome outcome = RunOptions(words, IniBytes(TypicalRunLines()));
    EXPECT_EQ(outcome.Result.Status, 2);
    EXPECT_TRUE(outcome.Result.ShowUsage);
    EXPECT_TRUE(outcome.Result.Errors.starts_with("zelkora: ")) << outcome.Result.Errors;
    // The first LF must be the last character, so the message is one line. For an empty text both
    // sides would be npos and agree; the check of the start, just above, rules that out.
    EXPECT_EQ(outcome.Result.Errors.find('\n'), outcome.Result.Errors.size() - 1);
    EXPECT_EQ(outcome.File, IniBytes(TypicalRunLines()));
  }
  // Another option does not count as a settings option, nor does a word that merely begins like
  // one.
  EXPECT_FALSE(NamesSettingsOption(std::vector<std::string>{"c:\\hub", "--help"}));
  EXPECT_FALSE(NamesSettingsOption(std::vector<std::string>{"--shows"}));
}

TEST(ShowOption, PrintsTheThirtyThreeSettingsInTheCharsetsText) {
  SettingsImage lines = TypicalRunLines();
  lines[8] = "LANTERN|\x82\x01.CFG|C:\\\xfb\\";
  std::string expected =
      "network-id=VELT123\nrole=NODE\ninbound=C:\\VELTIN\\\noutbound=C:\\VELTOUT\\\n"
      "log-directory=C:\\UTILITY\\\nhub-directory=\ndoor.1=PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\\n"
      "door.2=LANTERN|@.CFG|C:\\@\\\n";
  // The typical file has one door, and door.2 was added above, so the other 25 print as a name and
  // an = with nothing after it.
  for (int door = 3; door <= 27; ++door) expected += "door." + std::to_string(door) + "=\n";
  // Fills the two places marked @ in the expected text. The CFG name is found by the bar before it
  // and the dot after it, the directory by the backslash on each side, so neither search can hit
  // the other's place.
  auto with = [&](const std::string& cfg, const std::string& directory) {
    std::string text = expected;
    // Replaces two characters, the bar and the @, and leaves the dot where it is.
    text.replace(text.find("|@."), 2, "|" + cfg);
    text.replace(text.find("\\@\\"), 3, "\\" + directory + "\\");
    return text;
  };
  // The file is the same in all three rows and only the charset differs. In ASCII one character
  // stands for each code: a question mark for 0x82 and for 0x01, an asterisk for 0xFB.
  const struct {
    Charset charset;
    std::string text;
  } cases[] = {
      {Charset::Utf8, with("\xc3\xa9\xe2\x98\xba", "\xe2\x88\x9a")},
      {Charset::Cp437, with("\x82\x01", "\xfb")},
      {Charset::Ascii, with("??", "*")},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunOptions({"--show"}, IniBytes(lines), c.charset);
    EXPECT_EQ(outcome.Result.Status, 0);
    EXPECT_EQ(outcome.Result.Output, c.text);
    EXPECT_EQ(outcome.Result.Errors, "");
  }
  // Without a file, --show still prints the 33 names, with empty values and status 0, and creates
  // nothing. --check and --get report a missing file with status 1 instead.
  std::string empty;
  for (int line = 1; line <= SettingsLineCount; ++line) empty += SettingName(line) + "=\n";
  const Outcome none = RunOptions({"--show"}, std::nullopt);
  EXPECT_EQ(none.Result.Status, 0);
  EXPECT_EQ(none.Result.Output, empty);
  EXPECT_EQ(none.File, std::nullopt);
}

// A file a run cannot read stops --show and --set as it stops a run, status 255, with a
// command's message that points to --check.
TEST(SettingsOptions, AFileThatDoesNotReadStopsWithTheRunsReport) {
  // Three lines short of the 33 values a run reads.
  const std::string short_file = Lines(30);
  // --set must read the old file before it can change one line of it, so it stops in the same
  // place as --show.
  for (const auto& words : {std::vector<std::string>{"--show"}, SetWords({"inbound=a"})}) {
    const Outcome outcome = RunOptions(words, short_file);
    EXPECT_EQ(outcome.Result.Status, 255);
    EXPECT_EQ(outcome.Result.Errors,
              "zelkora: VELTRANE.INI: cannot be read: Input past end of file (fewer than 33 "
              "values); zelkora --check shows where it goes wrong\n");
    EXPECT_EQ(outcome.Result.Output, "");
    EXPECT_EQ(outcome.File, short_file);
  }
}

TEST(SetOption, AFailedSaveStopsWithItsReportAndKeepsTheOldFile) {
  const std::string before = IniBytes(TypicalRunLines());
  // The value differs from the stored one. An assignment that changes nothing is not written, and
  // there would be no write to fail.
  const std::vector<std::string> words = SetWords({"inbound=d:\\new"});
  {
    // First without a fault: the save must work and change the file. Otherwise finding the old
    // bytes after a failure would prove nothing.
    MemoryFileSystem files(before);
    ASSERT_EQ(RunSettingsOptions(ReadCommandLine(words), Charset::Utf8, files, files.ProcessSeam())
                  .Status,
              0);
    ASSERT_NE(files.File(), before);
  }
  // Every step of the save that can fail, one at a time.
  MemoryFileSystem probe(before);
  // Records the steps of a whole save, whose numbers the loop uses to place its faults.
  RunSettingsOptions(ReadCommandLine(words), Charset::Utf8, probe, probe.ProcessSeam());
  int failures = 0;
  for (int step = 1; step <= probe.StepCount(); ++step) {
    // Step numbers start at 1 and the list at 0. Steps other than writes are passed over.
    if (!probe.Steps()[step - 1].starts_with("Write")) continue;
    SCOPED_TRACE(probe.Steps()[step - 1]);
    // A new file system for each fault, so the steps run as they did in the probe and the number
    // still points to the same write.
    MemoryFileSystem files(before);
    files.FailStep(step, ENOSPC);
    const OptionsResult result =
        RunSettingsOptions(ReadCommandLine(words), Charset::Utf8, files, files.ProcessSeam());
    EXPECT_EQ(result.Status, 255);
    EXPECT_EQ(result.Errors, "zelkora: VELTRANE.INI: cannot be written: No space left on device\n");
    EXPECT_EQ(files.File(), before);
    // The new file begun by the failed save must be gone again, leaving VELTRANE.INI alone in the
    // directory.
    EXPECT_EQ(files.Names().size(), 1u);
    ++failures;
  }
  // Without this the test would pass even if no step were named Write and the loop had checked
  // nothing.
  EXPECT_GT(failures, 0);
  // A read-only file, as for a run: error 75, unchanged.
  MemoryFileSystem read_only;
  // Mode 0444 takes away the right to write. The save is then refused with a message of its own,
  // "cannot be saved", where a failed write says "cannot be written".
  read_only.SetFile(before, 0444);
  const OptionsResult result =
      RunSettingsOptions(ReadCommandLine(words), Charset::Utf8, read_only, read_only.ProcessSeam());
  EXPECT_EQ(result.Status, 255);
  EXPECT_EQ(result.Errors, "zelkora: VELTRANE.INI: cannot be saved: Path/File access error\n");
  EXPECT_EQ(read_only.File(), before);
}

// What --show prints, given back as --set words, writes the same file: over the file itself,
// and into an empty directory (but for a node that keeps a hub's doors 25 to 27, which a new
// node cannot fill). In UTF-8 and in code page 437 mode.
TEST(SettingsOptions, ShowGivenBackToSetWritesTheSameFile) {
  SettingsImage letters = TypicalRunLines();
  // Codes whose text differs between the two charsets, to show that each reads back what it
  // prints.
  letters[4] = "C:\\\x82\x01\xfb\\";
  letters[9] = "SPELBOX|A B|C:\\\"D\\";
  SettingsImage quoted_hub = HubRunLines();
  // A hub directory may start with a double quote, where the other directories may not. Here it
  // also holds a blank.
  quoted_hub[6] = "\"Q\" C\\";
  SettingsImage comma_hub = HubWithDoors();
  // A comma is allowed in the hub directory, and the save puts that line between quotes. --show
  // prints it without them, so --set has to put them back.
  comma_hub[6] = "C:\\A,B\\";
  // A door with an empty directory is stored as a lone backslash. Given back, that backslash must
  // not become two.
  quoted_hub[10] = "RUBYW|R|\\";
  const std::pair<const char*, SettingsImage> files[] = {
      {"typical", TypicalRunLines()},     {"hub", HubWithDoors()},
      {"node_after_hub", NodeAfterHub()}, {"letters", letters},
      {"quoted_hub", quoted_hub},         {"comma_hub", comma_hub}};
  for (const auto& [name, lines] : files) {
    for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
      SCOPED_TRACE(std::string(name) + (charset == Charset::Utf8 ? " utf8" : " cp437"));
      MemoryFileSystem original;
      SetupState state;
      state.SettingsLines = lines;
      // The starting bytes come from the save itself and not from IniBytes, so they already have
      // the form a save gives them, quotes around a comma included. Any difference at the end then
      // comes from --show or --set.
      SaveSettings(state, original, original.ProcessSeam());
      const std::string bytes = *original.File();
      const Outcome shown = RunOptions({"--show"}, bytes, charset);
      ASSERT_EQ(shown.Result.Status, 0);
      const std::vector<std::string> words = SetWordsOfShown(shown.Result.Output);
      // 33 lines with two words each. A line lost or split in --show would change the number.
      ASSERT_EQ(words.size(), 66u);
      // The first start has the old values to fall back on. The second has no file, so the shown
      // lines alone must hold all that a new file needs.
      for (const std::optional<std::string>& start :
           {std::optional(bytes), std::optional<std::string>()}) {
        // In an empty directory there is no stored door.26 to give back, and the role is NODE, so
        // the assignment counts as filling a hub's door and is refused. The name is compared as a
        // string_view because comparing two char pointers would compare addresses.
        if (!start && std::string_view(name) == "node_after_hub") {
          const Outcome refused = RunOptions(words, start, charset);
          EXPECT_EQ(refused.Result.Status, 2);
          EXPECT_EQ(refused.Result.Errors.find("zelkora: --set door.26: "), 0u);
          continue;
        }
        // Over a hub's lines this works because of the order: network-id comes first and would
        // leave a node, then hub-directory makes the hub again before the doors are set.
        const Outcome set = RunOptions(words, start, charset);
        EXPECT_EQ(set.Result.Status, 0) << set.Result.Errors;
        EXPECT_EQ(set.File, bytes);
      }
    }
  }
}

// The script that broke on its second run: the same --set twice gives the same file.
TEST(SetOption, TheSameSetTwiceGivesTheSameFile) {
  const std::vector<std::string> words =
      SetWords({"network-id=123", "inbound=c:\\veltin", "outbound=c:\\veltout",
                "log-directory=c:\\utility", "door.1=game.cfg|c:\\doors\\game"});
  // Both runs use this one file system. The first finds no file and writes a new one, and the
  // second reads what the first wrote, so a value that grew at each pass, such as VELT or a
  // backslash put on twice, would show.
  MemoryFileSystem files;
  ASSERT_EQ(
      RunSettingsOptions(ReadCommandLine(words), Charset::Utf8, files, files.ProcessSeam()).Status,
      0);
  EXPECT_EQ(files.File(), IniBytes(TypicalRunLines())) << "the typical first run's file";
  ASSERT_EQ(
      RunSettingsOptions(ReadCommandLine(words), Charset::Utf8, files, files.ProcessSeam()).Status,
      0);
  EXPECT_EQ(files.File(), IniBytes(TypicalRunLines()));
}

// --set-from files by name, "-" for standard input.
OptionsInput InputOf(std::map<std::string, std::string> files) {
  OptionsInput input;
  // Holds its own copy of the map, since the parameter is gone by the time the options call this
  // function.
  input.ReadFile = [files](const std::string& path) {
    const auto found = files.find(path);
    // The reason goes into the error message after the name, as the test of a missing --set-from
    // file shows.
    if (found == files.end()) return InputFile{std::nullopt, "No such file or directory"};
    return InputFile{found->second, {}};
  };
  return input;
}

// Runs on the caller's file system, so that a test can look at its files and steps afterwards or
// give it another command.
OptionsResult RunWith(const std::vector<std::string>& words, MemoryFileSystem& files,
                      const OptionsInput& input = {}, Charset charset = Charset::Utf8) {
  const CommandRequest request = ReadCommandLine(words);
  // The words must be good ones here. Usage errors are tested through RunOptions, which does not
  // check this.
  EXPECT_EQ(request.Error, "");
  return RunSettingsOptions(request, charset, files, files.ProcessSeam(), input);
}

TEST(GetOption, PrintsEachValueAloneInTheOrderAsked) {
  SettingsImage lines = TypicalRunLines();
  // A value with a blank, a quote and an =. It is printed as stored, with no quotes around it, so
  // a script can use the line as it comes.
  lines[4] = "C:\\\x82 \"=\\";
  MemoryFileSystem files(IniBytes(lines));
  const OptionsResult got =
      RunWith({"--get", "door.1", "--get=outbound", "--get", "door.2", "--get", "role"}, files);
  EXPECT_EQ(got.Status, 0);
  // door.2 is empty and still takes a line, the blank one. Leaving it out would put NODE on the
  // third line, where the caller expects door.2.
  EXPECT_EQ(got.Output, "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\\nC:\\\xc3\xa9 \"=\\\n\nNODE\n");
  // Names the setting behind each output line, in the order asked and not in the file's order.
  EXPECT_EQ(got.LineNames, (std::vector<std::string>{"door.1", "outbound", "door.2", "role"}));

  // One unknown name refuses the whole command: role was asked first and is good, yet nothing is
  // printed.
  const OptionsResult unknown = RunWith({"--get", "role", "--get", "inbund"}, files);
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_EQ(unknown.Errors, "zelkora: --get: no setting inbund (did you mean inbound?)\n");
  EXPECT_EQ(unknown.Output, "");
  MemoryFileSystem none;
  // Unlike --show, --get does not take a missing file for empty values, and unlike --check it
  // reports it in the errors.
  const OptionsResult missing = RunWith({"--get", "role"}, none);
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Errors, "zelkora: VELTRANE.INI: no such file\n");
}

TEST(CheckOption, ChecksTheFileNamedUnderItsName) {
  MemoryFileSystem files(IniBytes(TypicalRunLines()));
  // Only the file beside VELTRANE.INI has a fault, so a finding proves that the named one was
  // read. The finding carries that name too.
  files.SetFileAt("new.ini", IniBytes(Changed(TypicalRunLines(), {{4, "C:\\OUT"}})));
  const OptionsResult named = RunWith({"--check", "new.ini"}, files);
  EXPECT_EQ(named.Status, 1);
  EXPECT_EQ(named.Output, "new.ini:4: outbound does not end in a backslash\n");
  // The name may also follow an =, and VELTRANE.INI given by name is checked as it is without one.
  EXPECT_EQ(RunWith({"--check=VELTRANE.INI"}, files).Status, 0);
  const OptionsResult none = RunWith({"--check", "gone.ini"}, files);
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Output, "gone.ini: no such file\n");
}

TEST(ListDoorsOption, PrintsTheCatalogueOneDoorALine) {
  MemoryFileSystem files;
  // The file system is empty: the catalogue does not come from the settings file, and listing it
  // must not create one.
  const OptionsResult listed = RunWith({"--list-doors"}, files);
  EXPECT_EQ(listed.Status, 0);
  EXPECT_TRUE(
      listed.Output.starts_with("1\tPEBBLPY\tPebble Pyramid Run\t\n2\tLANTERN\tLantern "
                                "Match\t\n"))
      << listed.Output;
  // The fields are number, code, title and a mark, with tabs between them. The mark is "hub" for
  // doors 25 to 27; where it is empty the tab before it stays, so a line still splits into four.
  EXPECT_TRUE(
      listed.Output.ends_with("24\tLEXICON\tLexicon\t\n25\tSCRNDRW\tScreen Draw\thub\n"
                              "26\tSUITSW\tSuit Swap\thub\n27\tSLOTS\tSlots\thub\n"))
      << listed.Output;
  EXPECT_EQ(files.File(), std::nullopt);
}

TEST(SetFromOption, AppliesTheLinesInOrderThenTheSetWords) {
  // Mixes what such a file may hold: a byte order mark, a comment, CR LF and LF line ends, an
  // empty line and a last line without an end. inbound comes twice and the later one wins, so the
  // file ends up with D:\IN2\.
  const std::string lines =
      "\xEF\xBB\xBF# provisioned\r\n"
      "inbound=d:\\in\r\n"
      "\n"
      "door.2=a.cfg|c:\\a b\n"
      "inbound=d:\\in2";
  MemoryFileSystem files(IniBytes(TypicalRunLines()));
  // door.1 may be removed because door.2, set from the file, still takes part.
  const OptionsResult set =
      RunWith({"--set-from", "saved", "--set", "door.1="}, files, InputOf({{"saved", lines}}));
  EXPECT_EQ(set.Status, 0) << set.Errors;
  EXPECT_EQ(files.File(),
            IniBytes(Changed(TypicalRunLines(),
                             {{3, "D:\\IN2\\"}, {7, ""}, {8, "LANTERN|A.CFG|C:\\A B\\"}})));

  // A refused line is named by its file and line, and nothing is saved.
  MemoryFileSystem refused(IniBytes(TypicalRunLines()));
  // The refused line is number 3, as the empty line before it counts. "-" stands in the message
  // where a file's name would.
  const OptionsResult comma =
      RunWith({"--set-from=-"}, refused, InputOf({{"-", "role=NODE\n\ninbound=c:\\a,b\n"}}));
  EXPECT_EQ(comma.Status, 2);
  EXPECT_EQ(comma.Errors, "zelkora: --set-from -:3 inbound: a comma cannot be stored\n");
  const OptionsResult gone = RunWith({"--set-from", "gone"}, refused, InputOf({}));
  EXPECT_EQ(gone.Status, 2);
  EXPECT_EQ(gone.Errors, "zelkora: --set-from gone: No such file or directory\n");
  // Checked after both refusals, since they share this file system.
  EXPECT_EQ(refused.File(), IniBytes(TypicalRunLines()));
}

// --show's lines back through --set-from, over the file and into an empty directory.
TEST(SetFromOption, ShowGivenBackWritesTheSameFile) {
  SettingsImage lines = HubWithDoors();
  // Codes from both ends of the table with a blank among them, which must come through as text in
  // UTF-8 and as raw bytes in code page 437.
  lines[3] = "C:\\\x82\x81 \xb0\xb1\xb2\x01\\";
  // The value holds an =, so a line must be split at its first = and no later one.
  lines[4] = "C:\\A \"B\" = C\\";
  const std::string bytes = IniBytes(lines);
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    MemoryFileSystem shown_from(bytes);
    const OptionsResult shown = RunWith({"--show"}, shown_from, {}, charset);
    for (const bool empty : {false, true}) {
      MemoryFileSystem files;
      if (!empty) files.SetFile(bytes);
      // The output goes back unchanged as standard input, read in the charset it was printed in.
      const OptionsResult set =
          RunWith({"--set-from", "-"}, files, InputOf({{"-", shown.Output}}), charset);
      EXPECT_EQ(set.Status, 0) << set.Errors;
      EXPECT_EQ(files.File(), bytes);
    }
  }
}

// Prints the lines whose stored value would differ, by name, including those changed by another
// assignment. In the first row hub-directory also changes network-id and role, while
// inbound=C:\VELTIN is left out: with its backslash added it equals the stored value.
TEST(DryRunOption, PrintsWhatWouldChangeAndSavesNothing) {
  const std::string typical = IniBytes(TypicalRunLines());
  struct {
    std::vector<std::string> words;
    std::string output;
  } cases[] = {
      {{"--dry-run", "--set", "hub-directory=c:\\hub", "--set", "inbound=C:\\VELTIN"},
       "network-id=VELTRANE.ALL\nrole=HUB\nhub-directory=C:\\HUB\\\n"},
      {{"--set", "door.2=\xc3\xa9|x", "--dry-run"}, "door.2=LANTERN|\xc3\xa9|X\\\n"},
      {{"--set", "network-id=VELT123", "--dry-run"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    MemoryFileSystem files(typical);
    const OptionsResult dry = RunWith(c.words, files);
    EXPECT_EQ(dry.Status, 0) << dry.Errors;
    EXPECT_EQ(dry.Output, c.output);
    EXPECT_EQ(files.File(), typical);
    EXPECT_EQ(files.Names().size(), 1u);
  }
  // Checked as a save is: a refusal is a refusal.
  MemoryFileSystem files(typical);
  // The typical file has no other door, so this would leave none.
  EXPECT_EQ(RunWith({"--dry-run", "--set", "door.1="}, files).Status, 2);
}

// A file that reads, but not as its bytes say: --set saves nothing, names the findings that
// stop it, and says how to go on; findings about a value's form do not stop it.
TEST(SetOption, RefusesAFileThatReadsOtherThanItsBytes) {
  const std::string typical = IniBytes(TypicalRunLines());
  std::string comma = typical;
  comma.replace(comma.find("GAME.CFG"), 8, "GAME,CFG");
  const std::string mend =
      "zelkora: --set: VELTRANE.INI does not read as its bytes say, so nothing was written: "
      "mend the lines above by hand (one value a line, each ended by CR LF), then check it "
      "with zelkora --check\n";
  struct {
    const char* name;
    // The NUL row gives its length, 10: VELT, the NUL, 123, CR and LF. Its literal is cut in two
    // after \0, because digits right behind it would be read as part of the octal escape.
    std::string file;
    std::string findings;
  } stopped[] = {
      {"comma", comma,
       "VELTRANE.INI:7: reading runs past this line at a comma outside double quotes: the "
       "values after it move to other settings lines\nVELTRANE.INI:33: data after the 33rd "
       "value (the next save drops it)\n"},
      {"comments_after_the_33rd", typical + "; a comment\r\n; another\r\n",
       "VELTRANE.INI:34: data after the 33rd value (the next save drops it)\n"},
      {"order_mark", "\xEF\xBB\xBF" + typical,
       "VELTRANE.INI:1: a UTF-8 byte order mark (the reader takes it as part of network-id)\n"},
      {"nul",
       std::string("VELT\0"
                   "123\r\n",
                   10) +
           typical.substr(typical.find('\n') + 1),
       "VELTRANE.INI:1: a NUL byte (the reader drops it)\n"},
  };
  for (const auto& c : stopped) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files(c.file);
    const OptionsResult set = RunWith({"--set", "outbound=d:\\out"}, files);
    // Status 1 and not 2: the assignment is good, and it is the file that stops it.
    EXPECT_EQ(set.Status, 1);
    // The findings have the wording of --check but go to the errors here, followed by the one line
    // that says how to go on.
    EXPECT_EQ(set.Errors, c.findings + mend);
    EXPECT_EQ(files.File(), c.file);
  }
  // Form findings: --set goes on, and may be what mends them.
  const std::string forms[] = {typical + "\x1a",
                               IniBytes(Changed(TypicalRunLines(), {{4, "C:\\OUT"}})),
                               "VELT123\r" + typical.substr(typical.find('\n') + 1)};
  // The three files differ in a byte 26 at the end, an outbound without its backslash and a line
  // ended by a lone CR, yet all must become the same file. The save writes its own line ends and
  // drops the final byte, and the assignment replaces the outbound.
  for (const std::string& file : forms) {
    MemoryFileSystem files(file);
    const OptionsResult set = RunWith({"--set", "outbound=d:\\out"}, files);
    EXPECT_EQ(set.Status, 0) << set.Errors;
    EXPECT_EQ(files.File(), IniBytes(Changed(TypicalRunLines(), {{4, "D:\\OUT\\"}})));
  }
}

// The same bytes: no new file, no rename, no write (the lock opens the file, and writes nothing).
TEST(SetOption, AnUnchangedFileIsNotWritten) {
  MemoryFileSystem files(IniBytes(TypicalRunLines()));
  // The words differ from the file in case, but what they would store does not. It is the stored
  // form that decides whether there is a change.
  const OptionsResult set = RunWith({"--set", "inbound=c:\\veltin\\", "--set", "role=NODE"}, files);
  EXPECT_EQ(set.Status, 0) << set.Errors;
  // Looks at the steps because the bytes cannot tell: a file written again with the same content
  // would compare equal.
  for (const std::string& step : files.Steps()) {
    EXPECT_FALSE(step.starts_with("CreateNew") || step.starts_with("Rename") ||
                 step.starts_with("Write") || step.starts_with("Truncate"))
        << step;
  }
}

}  // namespace
}  // namespace zelkora
