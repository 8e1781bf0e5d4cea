// Whole runs through the plain presentation: the transcripts a person (or a screen reader)
// gets, compared with reviewed files in tests/data/plain, and random runs through both
// presentations, which must store the same file and end alike.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/line_stream.h"
#include "console/program_end.h"
#include "program/run_setup.h"
#include "screens/plain_presentation.h"
#include "support/memory_file_system.h"
#include "support/run_fixture.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// RunPlain passes these fixed details to RunSetup, so the transcripts compared with the reviewed
// files are made with the same coordinator each time.
constexpr Coordinator TestCoordinator{.Name = "Ann Example", .Email = "ann@example.org"};

// Status stays -1 unless the run ends by throwing ProgramExit, so a test that expects 0 also
// proves that RunSetup did not simply return. File is empty when the run left no file at all,
// which differs from a file with no bytes.
struct PlainRun {
  int Status = -1;
  std::optional<std::string> File;
  std::string Output;
};

// The terminal belongs to the caller, who can set a break, later input or a charset before the run
// and read the error output after it.
PlainRun RunPlain(ScriptTerminal& terminal, const std::optional<std::string>& ini,
                  std::string_view command_line = "") {
  MemoryFileSystem files;
  if (ini) files.SetFile(*ini);
  PlainRun run;
  try {
    // The presentation holds a reference to the line stream, so the stream is declared first and
    // destroyed last. Both are gone by the time the handler runs, and the file and output are read
    // only after that.
    const std::unique_ptr<LineStream> lines = terminal.UseLines();
    PlainPresentation plain(terminal, *lines);
    RunSetup(command_line, plain, files, files.ProcessSeam(), TestCoordinator);
  } catch (const ProgramExit& exit) {
    run.Status = exit.Status;
  }
  run.File = files.File();
  run.Output = terminal.Output();
  return run;
}

PlainRun RunPlain(std::string_view lines, const std::optional<std::string>& ini,
                  std::string_view command_line = "") {
  ScriptTerminal terminal(lines);
  return RunPlain(terminal, ini, command_line);
}

std::string Golden(const std::string& name) {
  // Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
  // string, so a transcript with no reviewed file fails the comparison and is written out for
  // reading.
  std::ifstream file(std::string(ZELKORA_TEST_DATA) + "/plain/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The place in a report line follows the source's lines: it is not compared.
std::string WithoutPlace(std::string text) {
  // Exactly four upper-case hex digits on each side of the colon match: "at address 01A2:0B3C"
  // becomes "at address XXXX:XXXX". Any other form stays and is compared.
  static const std::regex place("at address [0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(text, place, "at address XXXX:XXXX");
}

// A transcript that differs is written beside the build, to be read and, once it reads
// well, copied over the reviewed one.
void ExpectTranscript(const std::string& name, const std::string& output) {
  if (WithoutPlace(output) == WithoutPlace(Golden(name))) return;
  // The raw output is written, real address included, into the working directory. The failure
  // added next is not fatal, so a caller looping over cases goes on to the next one.
  std::ofstream(name + ".actual", std::ios::binary) << output;
  ADD_FAILURE() << "transcript " << name << " differs; this run's is in " << name << ".actual:\n"
                << output;
}

TEST(PlainRun, TypicalFirstRunWritesTheScreensFile) {
  const PlainRun run =
      RunPlain("\n123\nc:\\veltin\nc:\\veltout\nc:\\utility\n1\ngame.cfg\nc:\\doors\\game\nx\n\n",
               std::nullopt);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.File, IniBytes(TypicalRunLines()));
  ExpectTranscript("typical.txt", run.Output);
}

TEST(PlainRun, EditAddsAndRemovesDoorsAndListsThemWhenAsked) {
  // Keep every entry, remove door 1, add door 3, the list again, then finish.
  const PlainRun run =
      RunPlain("y\n\n\n\n\n1\n3\nspell.cfg\nd:\\spell  \n?\nX\n\n", IniBytes(TypicalRunLines()));
  EXPECT_EQ(run.Status, 0);
  SettingsImage expected = TypicalRunLines();
  expected[7] = "";
  expected[9] = "SPELBOX|SPELL.CFG|D:\\SPELL\\";
  EXPECT_EQ(run.File, IniBytes(expected));
  ExpectTranscript("edit.txt", run.Output);
}

TEST(PlainRun, HubRunOffersDoors25To27AndComesBackWithoutADoor) {
  const PlainRun run =
      RunPlain("\nc:\\in\nc:\\out\nc:\\log\nx\n25\nsd.cfg\nc:\\sd\nx\n\n", std::nullopt, "c:\\hub");
  EXPECT_EQ(run.Status, 0);
  SettingsImage expected = HubRunLines();
  expected[31] = "SCRNDRW|SD.CFG|C:\\SD\\";
  EXPECT_EQ(run.File, IniBytes(expected));
  ExpectTranscript("hub.txt", run.Output);
}

TEST(PlainRun, LongPasteAndAnswersThatWouldNotReadBackAreRefusedWhole) {
  const std::string paste(300, '7');
  const PlainRun run = RunPlain("\n123\nc:\\a,b\nc:\\veltin\nc:\\veltout\nc:\\utility\n1\n" +
                                    paste + "\ngame.cfg\nc:\\doors\\game\nx\n\n",
                                std::nullopt);
  EXPECT_EQ(run.Status, 0);
  // The comma answer and the 300 sevens must each leave their prompt waiting for the next line. If
  // either were stored or cut short, the later answers would shift by one and the file would
  // differ.
  EXPECT_EQ(run.File, IniBytes(TypicalRunLines()));
  ExpectTranscript("refused.txt", run.Output);
}

TEST(PlainRun, BreakAbandonAndEndOfInputEndAsOnTheScreens) {
  struct {
    const char* golden;
    int status;
    std::optional<std::string> ini;
  } cases[] = {
      {"break.txt", 0, std::nullopt},
      {"abandon.txt", 0, IniBytes(TypicalRunLines())},
      {"error.txt", 255, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    ScriptTerminal terminal("\n123\nc:\\veltin\n");
    // Only the break row has status 0 and no file. The abandon row gets two more empty answers and
    // then @ at the doors, while the error row gets nothing and runs out of input after its three
    // answers.
    if (c.status == 0 && !c.ini) terminal.BreakLater();
    if (c.ini) terminal.Later("\n\n@\n");
    const PlainRun run = RunPlain(terminal, c.ini);
    EXPECT_EQ(run.Status, c.status);
    // None of the three endings may write: the file is still absent, or still holds the bytes it
    // started with.
    EXPECT_EQ(run.File, c.ini);
    ExpectTranscript(c.golden, run.Output);
    // A script's log gets the report, and standard error as well.
    if (c.status == 255) {
      EXPECT_NE(terminal.ErrorOutput().find("Input past end of file"), std::string::npos);
    }
  }
}

TEST(PlainRun, LinesEndAtLfCrOrCrLfAndNeverHoldAnEscape) {
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    std::string keys;
    for (const char* answer : {"", "123", "c:\\veltin", "c:\\veltout", "c:\\utility", "1",
                               "game.cfg", "c:\\doors\\game", "x", ""}) {
      // With CR LF the pair must count as one end, or an empty answer would follow each real one.
      keys += std::string(answer) + end;
    }
    const PlainRun run = RunPlain(keys, std::nullopt);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.File, IniBytes(TypicalRunLines()));
    EXPECT_EQ(run.Output.find('\x1b'), std::string::npos);
  }
}

TEST(PlainRun, GlyphsFollowTheCharset) {
  struct {
    Charset charset;
    std::string mark;
  } cases[] = {{Charset::Utf8, "\xE2\x88\x9A"}, {Charset::Cp437, "\xFB"}, {Charset::Ascii, "*"}};
  for (const auto& c : cases) {
    // Five empty lines keep the opening question and the four settings, x finishes, and the last
    // line answers the completion screen.
    ScriptTerminal terminal("\n\n\n\n\nx\n\n");
    terminal.SetGlyphs(c.charset);
    const PlainRun run = RunPlain(terminal, IniBytes(TypicalRunLines()));
    // The mark is the square root sign, byte FB in code page 437 and three bytes in UTF-8; ASCII
    // has no such sign and uses a star. The line end in the search proves that nothing follows the
    // mark.
    EXPECT_NE(run.Output.find("( 1) Pebble Pyramid Run " + c.mark + "\n"), std::string::npos);
    EXPECT_NE(run.Output.find(c.mark + " = Door Selected For Veltrane\n"), std::string::npos);
  }
}

TEST(PlainRun, AnswerOfLineRefusesWholeWhatTheLineEditorWouldNot) {
  // Tabs widen to the next multiple of 8, and the limit of 255 applies after that: 250 letters and
  // a tab make 256, one too many. Codes keeps an answer that is too long, but is empty when a
  // character is refused.
  struct {
    std::string bytes;
    Charset charset;
    std::string codes;
    const char* refusal;
  } cases[] = {
      {"c:\\h\xC3\xA9", Charset::Utf8, "c:\\h\x82", nullptr},
      {"h\xE9", Charset::Ascii, "h\x82", nullptr},  // Latin-1 in ASCII mode
      {"\xFB", Charset::Cp437, "\xFB", nullptr},
      {"ab\tc", Charset::Utf8, "ab      c", nullptr},
      {std::string(255, 'a'), Charset::Utf8, std::string(255, 'a'), nullptr},
      {std::string(256, 'a'), Charset::Utf8, std::string(256, 'a'), "256 characters long"},
      {std::string(250, 'a') + "\t", Charset::Utf8, std::string(250, 'a') + "      ",
       "256 characters long"},
      {"a\x01", Charset::Utf8, "", "Ctrl-A"},
      {"a\x1b[A", Charset::Utf8, "", "Esc"},
      {"\xE2\x82\xAC", Charset::Utf8, "", "U+20AC"},
      {"\xFF", Charset::Utf8, "", "0xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const LineAnswer answer = AnswerOfLine(c.bytes, c.charset);
    EXPECT_EQ(answer.Codes, c.codes);
    if (c.refusal == nullptr) {
      // The streamed text is evaluated only when the check fails, which is when Refusal holds a
      // value.
      EXPECT_FALSE(answer.Refusal) << *answer.Refusal;
    } else {
      // This must be fatal, because the checks below dereference Refusal.
      ASSERT_TRUE(answer.Refusal);
      EXPECT_NE(answer.Refusal->find(c.refusal), std::string::npos) << *answer.Refusal;
      EXPECT_LE(answer.Refusal->size(), 80u);
    }
  }
}

// Answers both presentations take the same way: nothing longer than an answer holds and
// no character without a code page 437 form. The ways out are rare, so that most runs get
// as far as the doors, and many to the save.
std::vector<std::string> RandomAnswers(std::mt19937& random) {
  // Repeated entries raise the odds of an empty answer, x, 1 and 3. Pieces are joined, so "2" and
  // "7" can also make 27.
  static const char* const pieces[] = {
      "",    "",    "y",    "Y",  "x",        "X",      " x", "?",  "1",     "2", "3",    "14",
      "15",  "24",  "25",   "27", "0",        "28",     "01", " 1", "c:\\a", "b", "  d ", ",",
      "a,b", "\"q", " \"q", "\t", "\xC3\xA9", "gm.cfg", "\\", "7",  "x",     "1", "3"};
  static const char* const ways_out[] = {"n", "@", "@ ", "yes"};
  auto pick = [&random](const auto& list) {
    return std::string(
        list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)]);
  };
  std::vector<std::string> answers;
  const int count = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < count; ++i) {
    std::string answer;
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    // A first roll below 45 gives an empty answer and 45 to 89 gives y. From 90 up the roll also
    // misses both rare branches below, so the first answer is then built from pieces and is never
    // drawn from the ways out.
    if (i == 0 && roll < 90) {
      if (roll >= 45) answer.push_back('y');  // the opening question goes on, mostly
    } else if (roll < 2) {
      answer = pick(ways_out);
    } else if (roll < 4) {
      // This is the longest answer the plain presentation takes; one more character would be
      // refused there but cut short on the screens, and the two runs would part.
      answer = std::string(255, 'k');
    } else {
      const int parts = std::uniform_int_distribution<int>(1, 3)(random);
      for (int p = 0; p < parts; ++p) answer += pick(pieces);
    }
    answers.push_back(answer);
  }
  return answers;
}

TEST(PlainRun, RandomRunsStoreTheSameFileAndEndAlikeThroughBothPresentations) {
  const std::optional<std::string> files[] = {std::nullopt, IniBytes(TypicalRunLines()),
                                              IniBytes(HubRunLines())};
  for (unsigned seed = 1; seed <= 600; ++seed) {
    // A seed fixes the answers, the command line and the break, as long as the order of draws is
    // kept. The distributions differ between standard libraries, so a failing seed repeats only
    // with the same one.
    std::mt19937 random(seed);
    const std::vector<std::string> answers = RandomAnswers(random);
    // The seeds share the three starting files evenly, 200 runs each.
    const std::optional<std::string>& ini = files[seed % 3];
    const char* command_line = random() % 4 == 0 ? "c:\\hub" : "";
    const bool break_at_end = random() % 5 == 0;
    std::string keys, lines;
    for (const std::string& answer : answers) {
      keys += answer + "\r";
      lines += answer + "\n";
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + testing::PrintToString(lines));

    ScreenRig rig(keys);
    if (break_at_end) rig.terminal.BreakLater();
    const RunResult cells = RunWhole(rig, ini, command_line);

    ScriptTerminal terminal(lines);
    // Both terminals need the same ending after the last answer: a break, or else the end of
    // input.
    if (break_at_end) terminal.BreakLater();
    const PlainRun plain = RunPlain(terminal, ini, command_line);

    // Fatal checks stop at the first seed that differs, and the trace names it with its answers.
    ASSERT_EQ(plain.Status, cells.Status);
    ASSERT_EQ(plain.File, cells.File);
    ASSERT_EQ(plain.Output.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace zelkora
