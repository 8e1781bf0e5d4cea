// --check: the file against what a run writes, through the option as a script gives it.
#include "program/settings_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program/command_line.h"
#include "program/settings_options.h"
#include "support/memory_file_system.h"
#include "support/run_fixture.h"
#include "support/settings_text.h"

namespace zelkora {
namespace {

// No name follows --check, so the run looks at VELTRANE.INI itself.
const std::vector<std::string> CheckWords = {"--check"};

struct Outcome {
  OptionsResult Result;
  // Empty when no VELTRANE.INI exists after the run, which is not the same as a file of no bytes.
  std::optional<std::string> File;
};

// --check over a file of these bytes, or none.
Outcome RunCheck(const std::optional<std::string>& file) {
  MemoryFileSystem files;
  // Without a file nothing is set, so nullopt tests a missing file and "" an empty one; the two
  // give different reports.
  if (file) files.SetFile(*file);
  OptionsResult result =
      RunSettingsOptions(ReadCommandLine(CheckWords), Charset::Utf8, files, files.ProcessSeam());
  EXPECT_EQ(files.OpenHandles(), 0);
  return {result, files.File()};
}

// Builds the expected output in the order given, one finding a line: {33, "x"} becomes
// "VELTRANE.INI:33: x" and an LF. An empty list gives an empty string, the report of a clean file.
std::string Report(std::initializer_list<std::pair<int, std::string>> findings) {
  std::string text;
  for (const auto& [line, finding] : findings) {
    text += "VELTRANE.INI:" + std::to_string(line) + ": " + finding + "\n";
  }
  return text;
}

// The typical file with line `line` (1 to 33) replaced by `text`, which brings its own line end.
std::string TypicalWith(int line, const std::string& text) {
  std::string bytes;
  // The typical lines are indexed by their number in the file, so counting starts at 1 and index 0
  // is passed over.
  for (int n = 1; n <= SettingsLineCount; ++n) {
    // The untouched lines get their CR LF here. The replaced one goes in as it is, so a case can
    // end it in a lone CR or LF.
    bytes += n == line ? text : TypicalRunLines()[n] + "\r\n";
  }
  return bytes;
}

TEST(CheckOption, ReportsEachPlaceWhereTheFileDiffersFromARunsFile) {
  const std::string typical = IniBytes(TypicalRunLines());
  const std::string hub = IniBytes(HubWithDoors());
  const std::string runs_past = ": the values after it move to other settings lines";
  const std::string shifted = "reading runs past this line at ";
  std::string lf_only = typical;
  // Erasing one character at the place found takes the CR and leaves its LF. Each pass uses up one
  // pair, so the search ends when no CR LF is left.
  for (std::size_t at; (at = lf_only.find("\r\n")) != std::string::npos;) lf_only.erase(at, 1);
  struct {
    // In stray_cr_on_line_4 the lone CR cuts the value in two and the later values move down by
    // one. Outbound reads C:\VELT, without a backslash; log-directory reads OUT\; hub-directory
    // gets the old log directory, so it is set on a node; door.2 gets door.1's PEBBLPY line. The
    // old 33rd value becomes a 34th, hence the last finding.
    const char* name;
    // A std::string, since one row holds a NUL byte. That row gives its length, 34, because a
    // plain literal would be cut at the NUL.
    std::string file;
    std::string report;
  } cases[] = {
      {"clean", typical, ""},
      {"a_final_byte_26", typical + "\x1a",
       Report({{34, "a Ctrl-Z after the last line (the next save drops it)"}})},
      // The shift is named once; the values it moved are not judged one by one.
      {"comma_on_line_3", TypicalWith(3, "C:\\VELT,IN\\\r\n"),
       Report({{3, shifted + "a comma outside double quotes" + runs_past},
               {33, "data after the 33rd value (the next save drops it)"}})},
      // A CR alone ends a line as it ends a value: line 4 becomes two.
      {"stray_cr_on_line_4", TypicalWith(4, "C:\\VELT\rOUT\\\r\n"),
       Report({{4, "outbound does not end in a backslash"},
               {4,
                "a line ends in CR alone, not CR LF (the values read in place; a save writes "
                "CR LF)"},
               {6, "hub-directory is set on a node"},
               {8, "door.2 is not LANTERN|CFG|DIRECTORY\\"},
               {34, "data after the 33rd value (the next save drops it)"}})},
      {"lines_ended_by_cr_alone", TypicalWith(1, "VELT123\r") + "",
       Report({{1,
                "a line ends in CR alone, not CR LF (the values read in place; a save writes "
                "CR LF)"}})},
      {"byte_order_mark", "\xEF\xBB\xBF" + typical,
       Report({{1, "a UTF-8 byte order mark (the reader takes it as part of network-id)"}})},
      {"leading_tab", TypicalWith(4, "\tC:\\VELTOUT\\\r\n"),
       Report({{4,
                "a value starts with blanks or a tab (the reader drops them; a save writes "
                "it without)"}})},
      {"door_of_four_fields", TypicalWith(8, "LANTERN|A|B|C:\\D\\\r\n"),
       Report({{8,
                "door.2 has more than three fields (a | in its CFG name or directory splits "
                "it)"}})},
      {"leading_quote_on_line_5", TypicalWith(5, "\"C:\\UTILITY\\\r\n"),
       Report({{5, shifted + "a double quote" + runs_past},
               {33, "the data ends after 5 of 33 values (a run stops: Input past end of file)"}})},
      {"lf_dropping_a_cr", TypicalWith(1, "VELT123\n\r\n"),
       Report({{1, shifted + "an LF without a CR before it" + runs_past},
               {1, "a line ends in LF alone, not CR LF (the reader takes such lines as one)"},
               {33, "the data ends after 32 of 33 values (a run stops: Input past end of file)"}})},
      {"lf_only", lf_only,
       Report({{1, "the data ends after 1 of 33 values (a run stops: Input past end of file)"},
               {1, "a line ends in LF alone, not CR LF (the reader takes such lines as one)"},
               {1, "the last line does not end in CR LF"}})},
      {"short", Lines(30, "X\\"),
       Report({{30, "the data ends after 30 of 33 values (a run stops: Input past end of file)"}})},
      {"empty", "",
       Report({{1, "the data ends after 0 of 33 values (a run stops: Input past end of file)"}})},
      {"after_the_33rd", typical + "extra\r\n",
       Report({{34, "data after the 33rd value (the next save drops it)"}})},
      {"byte_26_before_the_end", typical + "\x1a" + "junk",
       Report({{34, "a byte 26 before the end of the file (the reader stops there)"}})},
      {"nul", TypicalWith(7, std::string("PEBBLPY|GAME.CFG|C:\\DO\0ORS\\GAME\\\r\n", 34)),
       Report({{7, "a NUL byte (the reader drops it)"}})},
      {"no_crlf_at_the_end", hub.substr(0, hub.size() - 2),
       Report({{33, "the last line does not end in CR LF"}})},
      {"settings",
       IniBytes(Changed(TypicalRunLines(), {{1, ""},
                                            {2, "BOSS"},
                                            {3, ""},
                                            {4, "C:\\OUT"},
                                            {6, "C:\\HUB\\"},
                                            {8, "GARBAGE"},
                                            {9, "PEBBLPY|A|B\\"},
                                            {10, "RUBYW|NOBAR\\"},
                                            {31, "SCRNDRW|A|B\\"}})),
       Report({{1, "network-id is empty"},
               {2, "role is neither NODE nor HUB"},
               {3, "inbound is empty"},
               {4, "outbound does not end in a backslash"},
               {6, "hub-directory is set on a node"},
               {8, "door.2 is not LANTERN|CFG|DIRECTORY\\"},
               {9, "door.3 is not SPELBOX|CFG|DIRECTORY\\"},
               {10, "door.4 is not RUBYW|CFG|DIRECTORY\\"}})},
      {"short_hub_directory", IniBytes(Changed(HubRunLines(), {{6, "AB\\"}, {7, "PEBBLPY|A|B\\"}})),
       Report({{6, "hub-directory is not a hub run's: more than 3 characters and a backslash"}})},
      {"empty_hub_directory", IniBytes(Changed(HubRunLines(), {{6, ""}, {7, "PEBBLPY|A|B\\"}})),
       Report({{6, "hub-directory is empty on a hub"}})},
      {"no_door", IniBytes(Changed(TypicalRunLines(), {{7, ""}})),
       Report({{7, "no door takes part (a run keeps at least one)"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunCheck(c.file);
    EXPECT_EQ(outcome.Result.Output, c.report);
    // The status follows the report: 0 for an empty one, 1 as soon as there is a finding.
    EXPECT_EQ(outcome.Result.Status, c.report.empty() ? 0 : 1);
    EXPECT_EQ(outcome.Result.Errors, "");
    EXPECT_EQ(outcome.File, c.file) << "checking changes nothing";
  }
}

// A missing file is an answer, with status 1 and a line in the output. A failed read gives no
// answer, so it has status 255, a line in the errors and an empty output.
TEST(CheckOption, NoFileIsOneLineAndAReadErrorStopsAsARunDoes) {
  const Outcome none = RunCheck(std::nullopt);
  EXPECT_EQ(none.Result.Status, 1);
  EXPECT_EQ(none.Result.Output, "VELTRANE.INI: no such file\n");
  EXPECT_EQ(none.File, std::nullopt);

  // A file read in many pieces finds the same as one read at once.
  const std::string comma = TypicalWith(3, "C:\\VELT,IN\\\r\n") + "x\x1ay";
  MemoryFileSystem whole(comma);
  const OptionsResult once =
      RunSettingsOptions(ReadCommandLine(CheckWords), Charset::Utf8, whole, whole.ProcessSeam());
  MemoryFileSystem pieces(comma);
  // In pieces this small a CR and its LF arrive apart, so what the checker knows must carry over
  // from one piece to the next.
  pieces.SetReadLimit(1);
  EXPECT_EQ(
      RunSettingsOptions(ReadCommandLine(CheckWords), Charset::Utf8, pieces, pieces.ProcessSeam())
          .Output,
      once.Output);

  // A first run without a fault records the steps, to learn which one reads the file.
  MemoryFileSystem probe(IniBytes(TypicalRunLines()));
  RunSettingsOptions(ReadCommandLine(CheckWords), Charset::Utf8, probe, probe.ProcessSeam());
  int read_step = 0;
  // Steps are numbered from 1 but stored from 0. The loop stops at the first Read.
  for (int step = 1; step <= probe.StepCount() && read_step == 0; ++step) {
    if (probe.Steps()[step - 1].starts_with("Read")) read_step = step;
  }
  ASSERT_NE(read_step, 0);
  // A new file system with the same bytes takes the same steps, so the number found above still
  // points to the read.
  MemoryFileSystem failing(IniBytes(TypicalRunLines()));
  failing.FailStep(read_step, EIO);
  const OptionsResult result = RunSettingsOptions(ReadCommandLine(CheckWords), Charset::Utf8,
                                                  failing, failing.ProcessSeam());
  EXPECT_EQ(result.Status, 255);
  EXPECT_EQ(result.Errors, "zelkora: VELTRANE.INI: cannot be read: Input/output error\n");
  EXPECT_EQ(result.Output, "");
}

}  // namespace
}  // namespace zelkora
