#include "program/run_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "program/settings_options.h"
#include "settings/answer_rules.h"
#include "settings/settings_file.h"
#include "support/allocation_failure.h"
#include "support/run_fixture.h"
#include "support/running_process.h"

namespace zelkora {
namespace {

TEST(RunSetup, TypicalFirstRunCreatesTheFileAndEndsLightGreyOnBlack) {
  ScreenRig rig(TypicalRunKeys);
  const RunResult result = RunWhole(rig, std::nullopt);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.File, IniBytes(TypicalRunLines()));
  EXPECT_EQ(result.Bells, 0);
  const TextScreen& screen = rig.console.Screen;
  EXPECT_TRUE(BlankAndBlack(screen));
  EXPECT_EQ(screen.At(12, 40).Fg, LightGrey);
  EXPECT_EQ(screen.Foreground(), LightGrey);
  EXPECT_EQ(screen.Background(), Black);
  EXPECT_EQ(screen.Row(), 1);
  EXPECT_EQ(screen.Column(), 1);
}

// SettingsImage 1 (hub mode), 2 and 6 come from the mode and the tail, whatever the file held.
TEST(RunSetup, ModeSetsLinesOneTwoAndSix) {
  SettingsImage hub_file = TypicalRunLines();
  hub_file[1] = "VELTRANE.ALL";
  hub_file[2] = "HUB";
  hub_file[6] = "C:\\OLDHUB\\";
  SettingsImage node_file = TypicalRunLines();
  node_file[6] = "JUNK";
  struct {
    const char* name;
    std::string command_line;
    SettingsImage file;
    const char* keys;  // settings answers: Enter keeps; a hub run has no ID prompt
    std::string line1, line2, line6;
  } cases[] = {
      {"no_tail", "", node_file, "\r\r\r\r", "VELT123", "NODE", ""},
      {"short_tail_is_node_mode", "c:\\", node_file, "\r\r\r\r", "VELT123", "NODE", ""},
      {"node_after_hub_keeps_line_1", "", hub_file, "\r\r\r\r", "VELTRANE.ALL", "NODE", ""},
      {"hub_over_a_node_file", "  c:\\hub", node_file, "\r\r\r", "VELTRANE.ALL", "HUB",
       "C:\\HUB\\"},
      {"hub_tail_with_backslash", "d:\\h\\", node_file, "\r\r\r", "VELTRANE.ALL", "HUB", "D:\\H\\"},
      {"hub_tail_with_blanks", "d:\\h  ", hub_file, "\r\r\r", "VELTRANE.ALL", "HUB", "D:\\H  \\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result =
        RunWhole(std::string("\r") + c.keys + "x\r ", IniBytes(c.file), c.command_line);
    ASSERT_EQ(result.Status, 0);
    SettingsImage expected = c.file;
    expected[1] = c.line1;
    expected[2] = c.line2;
    expected[6] = c.line6;
    EXPECT_EQ(result.File, IniBytes(expected));
  }
}

TEST(RunSetup, HubRunGoesStraightToTheInboundPromptAndOffersDoors25To27) {
  const RunResult result = RunWhole("\rc:\\in\rc:\\out\rc:\\log\r25\rsd.cfg\rc:\\sd\r27\r\r\rx\r ",
                                    std::nullopt, "c:\\hub");
  ASSERT_EQ(result.Status, 0);
  SettingsImage expected = HubRunLines();
  expected[31] = "SCRNDRW|SD.CFG|C:\\SD\\";
  expected[33] = "SLOTS||\\";
  EXPECT_EQ(result.File, IniBytes(expected));
}

TEST(RunSetup, HubOnlyEntriesOutsideHubModeAreKeptAndCount) {
  SettingsImage file = TypicalRunLines();
  file[7] = "";
  file[31] = "SCRNDRW|A|C:\\A\\";
  file[33] = "SLOTS|B|C:\\B\\";
  // 25 to 27 change nothing, and X finishes on the unseen entries.
  const RunResult result = RunWhole("\r\r\r\r\r25\r26\r27\rx\r ", IniBytes(file));
  ASSERT_EQ(result.Status, 0);
  EXPECT_EQ(result.File, IniBytes(file));
}

TEST(RunSetup, FinishingWithNoDoorBringsTheScreenBack) {
  struct {
    const char* name;
    std::string door1_before;  // line 7 of the file before the run
    const char* door_keys;
    bool written;  // false: the run ended by "@", the file stays as it was
    std::string door1_after, door2_after;
  } cases[] = {
      {"x_with_no_door_then_a_door", "", "x\r1\rg\rd\rx\r ", true, "PEBBLPY|G|D\\", ""},
      {"removing_the_only_door_then_x", "PEBBLPY|OLD|C:\\OLD\\", "1\rx\r2\rg\rd\rx\r ", true, "",
       "LANTERN|G|D\\"},
      {"x_twice_then_at", "", "x\rX\r@\r", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsImage file = TypicalRunLines();
    file[7] = c.door1_before;
    const std::string before = IniBytes(file);
    const RunResult result = RunWhole(std::string("\r\r\r\r\r") + c.door_keys, before);
    EXPECT_EQ(result.Status, 0);
    SettingsImage expected = file;
    if (c.written) {
      expected[7] = c.door1_after;
      expected[8] = c.door2_after;
    }
    EXPECT_EQ(result.File, IniBytes(expected));
  }
}

// Every early exit leaves the file as it was (or absent) and the screen black.
TEST(RunSetup, EarlyExitsWriteNothing) {
  struct {
    const char* name;
    const char* keys_with_file;  // Enter keeps the file's values
    const char* keys_without_file;
    const char* command_line;
    int fg;  // the colours in force when the screen was cleared
  } cases[] = {
      {"n_at_the_question", "n\r", "n\r", "", Yellow},
      {"yes_at_the_question", "yes\r", "yes\r", "", Yellow},
      {"at_node_id", "\r@\r", "\r@\r", "", BrightWhite},
      {"at_inbound", "\r\r@\r", "\r1\r@\r", "", BrightWhite},
      {"at_outbound", "\r\r\r@\r", "\r1\ra\r@\r", "", BrightWhite},
      {"at_log", "\r\r\r\r@\r", "\r1\ra\rb\r@\r", "", BrightWhite},
      {"at_inbound_in_hub_mode", "\r@\r", "\r@\r", "c:\\hub", BrightWhite},
      {"at_door_screen_after_changes", "\r9\rc:\\a\r\r\r1\r3\rg\rd\r@\r",
       "\r9\rc:\\a\rb\rc\r1\rg\rd\r3\rg\rd\r@\r", "", BrightWhite},
  };
  for (bool with_file : {false, true}) {
    const std::optional<std::string> file =
        with_file ? std::optional<std::string>(IniBytes(TypicalRunLines())) : std::nullopt;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_file ? " with a file" : " without a file"));
      ScreenRig rig(with_file ? c.keys_with_file : c.keys_without_file);
      const RunResult result = RunWhole(rig, file, c.command_line);
      EXPECT_EQ(result.Status, 0);
      EXPECT_EQ(result.File, file);
      EXPECT_TRUE(BlankAndBlack(rig.console.Screen));
      EXPECT_EQ(rig.console.Screen.Foreground(), c.fg);
      EXPECT_EQ(rig.console.Screen.Row(), 1);
      EXPECT_EQ(rig.console.Screen.Column(), 1);
    }
  }
}

TEST(RunSetup, RefusedAnswersRingOnceEachAndAreAskedAgain) {
  // ID with a comma, inbound with a quote after blanks, outbound with Ctrl-Z, log with a
  // comma, CFG name with a comma, door directory with Ctrl-Z: six refusals.
  const RunResult result = RunWhole(
      "\r1,2\r123\r  \"c:\\x\rc:\\veltin\rc:\\a\x1a\rc:\\veltout\ra,b\rc:\\utility\r"
      "1\rx,y\rgame.cfg\rc:\\doors\x1a\rc:\\doors\\game\rx\r ",
      std::nullopt);
  ASSERT_EQ(result.Status, 0);
  EXPECT_EQ(result.Bells, 6);
  EXPECT_EQ(result.File, IniBytes(TypicalRunLines()));
}

TEST(RunSetup, ALongPasteAtTheCfgPromptStoresItsStartAndTheNextAnswerGoesOn) {
  // A script is one paste: 300 characters, their Enter, then the door's directory.
  std::string paste;
  for (int i = 0; i < 300; ++i) paste += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  const RunResult result = RunWhole(
      "\r123\rc:\\veltin\rc:\\veltout\rc:\\utility\r1\r" + paste + "\rc:\\doors\\game\rx\r ",
      std::nullopt);
  ASSERT_EQ(result.Status, 0);
  EXPECT_EQ(result.Bells, 1);
  SettingsImage lines = TypicalRunLines();
  lines[7] = "PEBBLPY|" + UpperCase(paste.substr(0, 240)) + "|C:\\DOORS\\GAME\\";
  EXPECT_EQ(result.File, IniBytes(lines));
}

bool OnScreen(const TextScreen& screen, std::string_view text) {
  for (int row = 1; row <= ScreenRows; ++row) {
    if (RowText(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(RunSetup, FileThatCannotBeReadStopsTheRunBeforeAnyScreen) {
  ScreenRig rig("\r");
  const RunResult result = RunWhole(rig, std::string());
  EXPECT_EQ(result.Status, 255);
  EXPECT_EQ(result.File, "");
  // Nothing was drawn: the report goes to the terminal as plain text.
  EXPECT_FALSE(rig.console.ScreenStarted());
  EXPECT_NE(rig.terminal.Output().find("Input past end of file in module ZELKORA  at address "),
            std::string::npos);
  EXPECT_EQ(rig.terminal.Output().find("TAMBROK"), std::string::npos);
}

// A hub directory that line 6 could not hold so that it reads back stops the run at once;
// a comma or a line end alone is written between quotes and goes through.
TEST(RunSetup, TailThatLineSixCannotKeepStopsTheRunBeforeAnyScreen) {
  const std::string before = IniBytes(TypicalRunLines());
  struct {
    const char* name;
    std::string command_line;
    std::optional<std::string> line6;  // none: the run stops
  } cases[] = {
      {"quote_and_comma", "c:\\\"a,b", std::nullopt},
      {"quote_and_line_feed", "c:\\\"a\nb", std::nullopt},
      {"ctrl_z", "c:\\hub\x1a", std::nullopt},
      {"comma_only", "c:\\a,b", "C:\\A,B\\"},
      {"quote_only", "\"c:\\hub", "\"C:\\HUB\\"},
      {"short_tail_is_not_looked_at", "\",\x1a", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig("\r\r\r\r\rx\r ");
    const RunResult result = RunWhole(rig, before, c.command_line);
    if (c.line6) {
      EXPECT_EQ(result.Status, 0);
      ASSERT_TRUE(result.File);
      const auto values = ReadSettingsValues(*result.File);
      ASSERT_TRUE(values);
      EXPECT_EQ((*values)[6], *c.line6);
      EXPECT_EQ((*values)[7], TypicalRunLines()[7]);
      continue;
    }
    EXPECT_EQ(result.Status, 255);
    EXPECT_EQ(result.File, before);
    EXPECT_FALSE(rig.console.ScreenStarted());
    EXPECT_NE(rig.terminal.Output().find("Illegal function call in module ZELKORA  at address "),
              std::string::npos);
  }
}

TEST(RunSetup, ReadOnlyFileIsReportedWhenItIsToBeWritten) {
  const std::string before = IniBytes(TypicalRunLines());
  ScreenRig rig("\r\r\r\r\rx\r ");
  MemoryFileSystem files;
  files.SetFile(before, 0444);
  EXPECT_EQ(rig.Run([&] { RunSetup("", rig.console, files, files.ProcessSeam()); }), 255);
  EXPECT_EQ(files.File(), before);
  // A script's output gets the report as a line of its own, not in the cells.
  EXPECT_NE(rig.terminal.Output().find("\nPath/File access error in module ZELKORA  at address "),
            std::string::npos);
  EXPECT_FALSE(OnScreen(rig.console.Screen, "Created/Updated"));
}

// An allocation that fails while the file is read or written is reported like every other
// failure: error 7, the terminal restored, the old file kept and closed.
TEST(RunSetup, RunningOutOfMemoryIsReportedAndKeepsTheFile) {
  const std::string before = IniBytes(TypicalRunLines());
  for (const char* step : {"Read", "Write"}) {
    SCOPED_TRACE(step);
    ScreenRig rig("\r\r\r\r\rx\r ");
    MemoryFileSystem files(before);
    bool failed = false;
    files.SetHook([&](int, const std::string& name, bool after) {
      if (after && name == step && !failed) {
        failed = true;
        FailAllocation();
      }
    });
    EXPECT_EQ(rig.Run([&] { RunSetup("", rig.console, files, files.ProcessSeam()); }), 255);
    EXPECT_TRUE(failed);
    EXPECT_EQ(files.File(), before);
    EXPECT_NE(rig.terminal.Output().find("Out of memory in module ZELKORA  at address "),
              std::string::npos);
    EXPECT_EQ(rig.terminal.Restores(), 1);
    EXPECT_EQ(files.OpenHandles(), 0) << "the exception closed the file on its way";
  }
}

// Random answers that the prompts accept: the file written reads back into its own lines, it
// checks clean, and --show's lines given back to --set write it again (as reading gives it:
// the file itself unless a value has blanks that the reader trims).
TEST(RunSetup, EveryCompleteRunWritesAFileThatReadsBackChecksCleanAndShowsBack) {
  const std::vector<std::string> check = {"--check"};
  const std::vector<std::string> show = {"--show"};
  int same_bytes = 0;
  std::mt19937 random(20240607);
  // Printable bytes but the comma, some control codes that type as text, and code page
  // 437 letters typed as UTF-8 (é, √).
  const std::vector<std::string> pieces = {
      "a", "Z", "0", "9",    " ",    " ",        "\"",           "|", "\\", ":", "@",
      "'", ";", "=", "\x01", "\x04", "\xc3\xa9", "\xe2\x88\x9a", "~", "x"};
  auto answer = [&](bool directory) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < length; ++i) {
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    // A directory that would read as quoted is refused; keep to accepted answers.
    const std::size_t first = text.find_first_not_of(' ');
    if (directory && first != std::string::npos && text[first] == '"') text.insert(first, "d");
    if (text == "@") text = "@ ";
    return text;
  };
  // A door's details hold no bar (it would split the door's line).
  auto detail = [&](bool directory) {
    std::string text = answer(directory);
    std::replace(text.begin(), text.end(), '|', '/');
    return text;
  };
  for (int run = 0; run < 150; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string keys = "\r";
    std::string id = answer(false);
    if (id.empty()) id = "1";
    keys += id + "\r";
    for (int line = 3; line <= 5; ++line) {
      std::string directory = answer(true);
      if (directory.empty()) directory = " ";
      keys += directory + "\r";
    }
    for (int door = 1; door <= 24; ++door) {
      if (std::uniform_int_distribution<int>(0, 3)(random) != 0) continue;
      keys += std::to_string(door) + "\r" + detail(false) + "\r" + detail(true) + "\r";
    }
    keys += "1\r" + detail(false) + "\r" + detail(true) + "\rx\r";
    keys += "3\rc\rd\rx\r ";  // in case door 1 was toggled off again: one more door
    const RunResult result = RunWhole(keys, std::nullopt, run % 5 == 0 ? "c:\\hub dir" : "");
    ASSERT_EQ(result.Status, 0) << keys;
    ASSERT_TRUE(result.File);
    EXPECT_EQ(result.Bells, 0);

    // The lines as written, with the blanks that reading trims taken off.
    std::vector<std::string> written;
    std::string_view rest = *result.File;
    for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos;) {
      std::string line(rest.substr(0, end));
      line.erase(0, line.find_first_not_of(" \t") == std::string::npos
                        ? line.size()
                        : line.find_first_not_of(" \t"));
      line.erase(line.find_last_not_of(' ') + 1);
      written.push_back(line);
      rest.remove_prefix(end + 2);
    }
    ASSERT_EQ(written.size(), 33u);
    EXPECT_TRUE(rest.empty());
    const auto values = ReadSettingsValues(*result.File);
    ASSERT_TRUE(values);
    for (int line = 1; line <= 33; ++line) {
      EXPECT_EQ((*values)[line], written[line - 1]) << "line " << line << " of\n" << *result.File;
    }

    // Clean, but for the note on the first directory typed with leading blanks.
    std::string notes;
    std::size_t at = 0;
    for (int line = 1; line <= 33 && notes.empty(); ++line) {
      if ((*result.File)[at] == ' ') {
        notes += "VELTRANE.INI:" + std::to_string(line) +
                 ": a value starts with blanks or a tab (the reader drops them; a save writes it "
                 "without)\n";
      }
      at = result.File->find("\r\n", at) + 2;
    }
    MemoryFileSystem checked(*result.File);
    const OptionsResult findings =
        RunSettingsOptions(ReadCommandLine(check), Charset::Utf8, checked, checked.ProcessSeam());
    EXPECT_EQ(findings.Status, notes.empty() ? 0 : 1) << findings.Output << *result.File;
    EXPECT_EQ(findings.Output, notes);
    const std::string read = FormatSettings(*values);
    same_bytes += read == *result.File;
    for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
      MemoryFileSystem shown_from(*result.File);
      const OptionsResult shown =
          RunSettingsOptions(ReadCommandLine(show), charset, shown_from, shown_from.ProcessSeam());
      ASSERT_EQ(shown.Status, 0);
      std::vector<std::string> words;
      std::string_view lines = shown.Output;
      for (std::size_t end; (end = lines.find('\n')) != std::string_view::npos;) {
        words.push_back("--set");
        words.emplace_back(lines.substr(0, end));
        lines.remove_prefix(end + 1);
      }
      MemoryFileSystem over_itself(*result.File);
      MemoryFileSystem empty;
      for (MemoryFileSystem* files : {&over_itself, &empty}) {
        const OptionsResult set =
            RunSettingsOptions(ReadCommandLine(words), charset, *files, RunningProcess());
        EXPECT_EQ(set.Status, 0) << set.Errors << shown.Output;
        EXPECT_EQ(files->File(), read);
      }
    }
  }
  // Most runs store no blanks that reading trims: there the round trip is byte for byte.
  EXPECT_GT(same_bytes, 50);
}

}  // namespace
}  // namespace zelkora
