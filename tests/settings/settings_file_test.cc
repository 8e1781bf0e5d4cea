// Writing VELTRANE.INI, and loading and saving it through the in-memory file system.
#include "settings/settings_file.h"
#include "settings/settings_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "console/program_end.h"
#include "support/memory_file_system.h"
#include "support/settings_files.h"
#include "support/settings_text.h"
#include "support/stop_of.h"

namespace zelkora {
namespace {

struct FormatCase {
  const char* name;
  SettingsImage lines;
  std::string first_lines;  // the bytes of lines 1 to 3
};

// The tab ahead of a leading quote keeps the reader from taking that quote as the start of a
// quoted value, and the reader then trims the tab off. Blanks alone do not do this, so a line of
// two blanks, a quote and Y gets a tab as well, while one that already starts with a tab is
// written unchanged.
TEST(FormatSettingsTest, WritesEachLineWithCrLfAndQuotesOnlyWhatWouldSplit) {
  const FormatCase cases[] = {
      {"plain lines are written byte for byte",
       Image({{1, "VELT123"}, {2, "NODE"}, {3, " C:\\IN \\ "}}),
       "VELT123\r\nNODE\r\n C:\\IN \\ \r\n"},
      {"a quote inside a line is not special", Image({{1, "A\"B"}, {2, "\t\"x"}}),
       "A\"B\r\n\t\"x\r\n\r\n"},
      {"a comma puts the line between quotes", Image({{3, "C:\\A,B\\"}}),
       "\r\n\r\n\"C:\\A,B\\\"\r\n"},
      {"a CR or LF puts the line between quotes", Image({{1, "a\rb"}, {2, " a\nb "}}),
       "\"a\rb\"\r\n\" a\nb \"\r\n\r\n"},
      {"a leading quote gets a tab in front", Image({{1, "\"C:\\X"}, {2, "  \"Y"}}),
       "\t\"C:\\X\r\n\t  \"Y\r\n\r\n"},
  };
  for (const FormatCase& c : cases) {
    std::string bytes = FormatSettings(c.lines);
    EXPECT_EQ(bytes.substr(0, c.first_lines.size()), c.first_lines) << c.name;
    // Lines that are empty still take up a CR LF each, so every value keeps its position in the
    // file.
    EXPECT_EQ(bytes.substr(c.first_lines.size()), Lines(30, "")) << c.name;
  }
  SettingsImage all;
  for (int n = 1; n <= 33; ++n) all[n] = std::string(n, 'a' + n % 26);
  std::string expected;
  for (int n = 1; n <= 33; ++n) expected += std::string(n, 'a' + n % 26) + "\r\n";
  EXPECT_EQ(FormatSettings(all), expected);
  EXPECT_EQ(FormatSettings(SettingsImage()), Lines(33, ""));
}

// In every build: such a line stops the save before anything is written.
TEST(FormatSettingsTest, RefusesLinesThatCannotReadBack) {
  // The first and third texts need quotes around them, for a comma and a CR, yet hold a quote
  // themselves, which would end the quoted value early. Byte 26 is refused in a line that needs no
  // quotes at all.
  for (const std::string text : {"a\"b,c", "a\x1a", "\"\r"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(StopOf([&] { FormatSettings(Image({{4, text}})); }), 5);
    MemoryFileSystem files("OLD");
    SetupState state;
    state.SettingsLines[4] = text;
    EXPECT_EQ(StopOf([&] { SaveSettings(state, files, files.ProcessSeam()); }), 5);
    EXPECT_EQ(files.File(), "OLD");
    // No step at all was taken, so the formatting must come before the first file system call of a
    // save. Moving it later would break this even if the old bytes survived.
    EXPECT_EQ(files.StepCount(), 0);
  }
}

// What a line reads back as once written: exactly, when it was quoted; otherwise without
// the leading blanks and tabs and the trailing blanks the reader trims.
std::string ReadBackForm(const std::string& text) {
  if (text.find_first_of(",\r\n") != std::string::npos) return text;
  std::string trimmed = text;
  // For a text of nothing but blanks and tabs the search gives npos, and erase then removes the
  // whole string.
  trimmed.erase(0, trimmed.find_first_not_of(" \t"));
  // Only blanks go at the end, not tabs: blank, tab, A, tab, blank reads back as A and a tab.
  std::size_t last = trimmed.find_last_not_of(' ');
  trimmed.resize(last == std::string::npos ? 0 : last + 1);
  return trimmed;
}

TEST(FormatSettingsTest, EveryAnswerAndEveryValueReadReadsBackOnItsOwnLine) {
  // The fixed seed gives the same 3000 trials on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Answers: any byte but NUL (the reader drops it), comma, byte 26 and the line ends.
  auto answer = [&] {
    std::string text;
    int length = static_cast<int>(random() % 30);
    static const char often[] = {' ', ' ', '\t', '"', '\\', '|', 'A', 'z', '\xdb'};
    for (int n = 0; n < length; ++n) {
      // Half of the draws come from the short list, which makes blanks, tabs and quotes common at
      // the ends of a line, where trimming and the added tab matter. Excluded bytes are skipped,
      // so a text may be shorter than its drawn length.
      char c = random() % 2 ? often[random() % sizeof(often)] : static_cast<char>(random());
      if (c != '\0' && c != ',' && c != '\x1a' && c != '\r' && c != '\n') text += c;
    }
    return text;
  };
  // Values read from random data: quoted ones hold commas and line ends.
  auto read_values = [&] {
    static const char* pieces[] = {"\"", "\"", ",", "\r\n", "\r", "\n", " ", "\t", "x", "|"};
    // Data that does not yield a full set of values is thrown away and drawn again. The values
    // must never mix a quote with a comma or line end, since FormatSettings would stop on such a
    // line.
    for (;;) {
      std::string data;
      for (int n = 0; n < 120; ++n) data += pieces[random() % std::size(pieces)];
      if (auto values = ReadSettingsValues(data)) return *values;
    }
  };
  int quoted = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    SettingsImage lines;
    auto values = read_values();
    for (int n = 1; n <= 33; ++n) lines[n] = random() % 2 ? answer() : values[n];
    std::string bytes = FormatSettings(lines);
    // Adds at most one per trial, however many lines were quoted.
    quoted += bytes.find("\"\r\n") != std::string::npos;
    auto back = ReadSettingsValues(bytes);
    ASSERT_TRUE(back) << testing::PrintToString(bytes);
    for (int n = 1; n <= 33; ++n) {
      // Comparing by position also catches a line that reads back as two values, as it shifts the
      // ones after it.
      ASSERT_EQ((*back)[n], ReadBackForm(lines[n]))
          << "line " << n << " of " << testing::PrintToString(bytes);
    }
  }
  EXPECT_GT(quoted, 1000);  // the quoting is really exercised
}

TEST(LoadSettingsTest, ReadsTheFileOrStartsEmpty) {
  MemoryFileSystem typical(Fixture("typical.ini"));
  SetupState state = Loaded(typical);
  EXPECT_EQ(state.SettingsLines[1], "VELT123");
  EXPECT_EQ(state.SettingsLines[5], "C:\\UTILITY\\");
  EXPECT_EQ(state.SettingsLines[7], "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\");
  EXPECT_EQ(state.SettingsLines[33], "");

  MemoryFileSystem hand(Fixture("hand_edited.ini"));
  state = Loaded(hand);
  EXPECT_EQ(state.SettingsLines[1], "VELT042");
  EXPECT_EQ(state.SettingsLines[3], "C:\\A,B\\");
  EXPECT_EQ(state.SettingsLines[4], "C:\\OUT\\");
  EXPECT_EQ(state.SettingsLines[5], "C:\\LOG\\");
  EXPECT_EQ(state.SettingsLines[10], "SPCEMPR|SE.CFG|D:\\SE\\");
  EXPECT_EQ(hand.OpenHandles(), 0);

  MemoryFileSystem none;
  EXPECT_EQ(Loaded(none).SettingsLines, SettingsImage());
  EXPECT_EQ(none.Names(), std::vector<std::string>{}) << "loading creates nothing";

  // A directory or a FIFO under the name counts as no file: the load gives 33 empty lines and no
  // error.
  MemoryFileSystem directory;
  directory.SetDirectory("VELTRANE.INI");
  EXPECT_EQ(Loaded(directory).SettingsLines, SettingsImage());
  MemoryFileSystem fifo;
  fifo.SetFifo("VELTRANE.INI");
  EXPECT_EQ(Loaded(fifo).SettingsLines, SettingsImage());
  MemoryFileSystem other_case;
  other_case.SetFileAt("veltrane.ini", Lines(33));
  EXPECT_EQ(Loaded(other_case).SettingsLines, SettingsImage()) << "the exact name only";
}

TEST(LoadSettingsTest, StopsWith62AndLeavesTheFileAlone) {
  // A file that exists but holds too few values is an error, whereas an absent one loads as 33
  // empty lines.
  for (const std::string& bytes : {std::string(), Lines(32), Lines(33, "L\n")}) {
    MemoryFileSystem files(bytes);
    EXPECT_EQ(StopOf([&] { Loaded(files); }), 62) << testing::PrintToString(bytes);
    EXPECT_EQ(files.File(), bytes);
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST(LoadSettingsTest, ReadsAFileOfManyReadsAndStopsReadingAfterThe33rdValue) {
  MemoryFileSystem files(Lines(33, std::string(1000, 'v')) + std::string(100000, 'x'));
  files.SetReadLimit(4096);
  SetupState state = Loaded(files);
  EXPECT_EQ(state.SettingsLines[33], std::string(1000, 'v'));
  int reads = 0;
  for (const std::string& step : files.Steps()) reads += step == "Read";
  // Two passes (the first finds the 33 values, the second keeps them), neither of which
  // reads the bytes after line 33.
  EXPECT_EQ(reads, 2 * (33 * 1002 / 4096 + 1));
}

TEST(LoadSettingsTest, OpensOnlyTheFileItsWalkFound) {
  // Between the walk and the open, another user turns the name into something else.
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> swap;
  };
  const Case cases[] = {
      {"a link to a secret",
       [](MemoryFileSystem& files) {
         files.SetFileAt("secret", Lines(33, "SECRET "), 0600);
         files.SetLink("VELTRANE.INI", "secret");
       }},
      {"another file", [](MemoryFileSystem& files) { files.SetFile(Lines(33, "OTHER ")); }},
      {"a FIFO", [](MemoryFileSystem& files) { files.SetFifo("VELTRANE.INI"); }},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files(Lines(33));
    // The swap runs just before the open, when the walk has already looked at the name. The plain
    // file swapped in holds 33 good lines and must still be refused, so checking the type alone is
    // not enough.
    files.SetHook([&](int, const std::string& step, bool after) {
      if (!after && step == "OpenForReading VELTRANE.INI") c.swap(files);
    });
    SetupState state;
    EXPECT_EQ(StopOf([&] { LoadSettings(state, files, files.ProcessSeam()); }), 75) << c.name;
    EXPECT_EQ(state.SettingsLines, SettingsImage()) << c.name << ": nothing read";
    EXPECT_EQ(std::count(files.Steps().begin(), files.Steps().end(), "Read"), 0) << c.name;
    EXPECT_EQ(files.OpenHandles(), 0) << c.name;
  }
}

TEST(LoadSettingsTest, TakesNoLockAndReadsAgainWhenTheFileChangedMeanwhile) {
  const std::string first = Lines(33, "FIRST ");
  const std::string second = Lines(33, "SECOND ");
  // Rewritten in place by another run while the first passes read it: the load reads again,
  // and takes what it read unchanged.
  for (int changes : {1, 2}) {
    MemoryFileSystem files(first);
    int made = 0;
    files.SetHook([&](int, const std::string& step, bool after) {
      // The hook's own steps are an open and a write, never a Read, so it does not set itself off
      // again.
      if (after && step == "Read" && made < changes) {
        ++made;
        FileHandle handle(files);
        ASSERT_EQ(files.OpenForRewriting("VELTRANE.INI", handle.Receive()), 0);
        std::size_t written = 0;
        const std::string& bytes = made % 2 ? second : first;
        // Nothing is cut here: the second change writes 264 bytes over 297 and leaves a tail of
        // 33. The load still gives FIRST, because it stops after the 33rd value.
        ASSERT_EQ(files.Write(handle.Get(), 0, bytes.data(), bytes.size(), written), 0);
      }
    });
    SetupState state;
    ASSERT_EQ(StopOf([&] { LoadSettings(state, files, files.ProcessSeam()); }), std::nullopt);
    EXPECT_EQ(state.SettingsLines[1], changes == 1 ? "SECOND" : "FIRST") << changes;
    for (const std::string& step : files.Steps()) EXPECT_NE(step, "Lock") << "no reader's lock";
  }
  // Changed at every read: error 70 after the third.
  MemoryFileSystem files(first);
  int reads = 0;
  files.SetHook([&](int, const std::string& step, bool after) {
    if (!after || step != "Read") return;
    ++reads;
    FileHandle handle(files);
    ASSERT_EQ(files.OpenForRewriting("VELTRANE.INI", handle.Receive()), 0);
    // Cutting the file to the length it already has alters no byte, yet must count as a change, so
    // comparing contents would not be enough.
    ASSERT_EQ(files.Truncate(handle.Get(), first.size()), 0);
  });
  SetupState state;
  EXPECT_EQ(StopOf([&] { LoadSettings(state, files, files.ProcessSeam()); }), 70);
  EXPECT_EQ(files.OpenHandles(), 0);
  EXPECT_EQ(reads, 2 * 3) << "two passes, three times";
}

TEST(LoadSettingsTest, AFileWithOtherNamesInAStickyDirectoryThatAnyoneMayWriteIsNotRead) {
  // Only the sticky bit and write permission for all together refuse the file; either one alone
  // lets it load despite its second name.
  for (unsigned mode : {01777u, 0777u, 01755u}) {
    MemoryFileSystem files(Lines(33));
    files.SetDirectoryMode(mode);
    files.SetHardLink("linked.ini", "VELTRANE.INI");
    SetupState state;
    const std::optional<int> stop =
        StopOf([&] { LoadSettings(state, files, files.ProcessSeam()); });
    // The explicit optional is needed because a plain 75 and nullopt have no common type for the
    // conditional.
    EXPECT_EQ(stop, mode == 01777u ? std::optional<int>(75) : std::nullopt) << std::oct << mode;
  }
}

TEST(LoadSettingsTest, RunsOfNulAndHolesReadAsTheNulsTheyAre) {
  // The in-memory file system reports every run of NULs as a hole; the same bytes fed whole
  // must read alike.
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs, where a plain literal would end at the first. The
  // escapes after VELT are two NULs and then the digit 1, and a further NUL stands between CR and
  // LF, which must still end just one line.
  const std::string padded = std::string(100000, '\0') + "VELT\0\0001\r\0\n"s +
                             std::string(5000, '\0') + Lines(32, "\0L"s) + std::string(9, '\0');
  MemoryFileSystem files(padded);
  EXPECT_EQ(Loaded(files).SettingsLines, *ReadSettingsValues(padded));
  EXPECT_EQ(Loaded(files).SettingsLines[1], "VELT1");
  // A megabyte of NULs holds no value at all, so it stops like a file that is too short and does
  // not pass for empty lines.
  MemoryFileSystem nothing_else(std::string(1 << 20, '\0'));
  EXPECT_EQ(StopOf([&] { Loaded(nothing_else); }), 62);
}

}  // namespace
}  // namespace zelkora
