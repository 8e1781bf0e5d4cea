// The Windows command line as cmd and as programs quoting by the usual rule hand it over,
// read into words, and those words read as options, settings and the tail.
#include "settings/quoted_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/command_line.h"
#include "program/settings_options.h"
#include "settings/command_tail.h"
#include "support/memory_file_system.h"
#include "support/run_fixture.h"

namespace zelkora {
namespace {

using Words = std::vector<std::string>;

constexpr char QuoteError[] =
    "a double quote after a backslash (\\\") cannot be part of a value: to end a quoted path "
    "in a backslash, write it \"C:\\DIR\\\" or \"C:\\DIR\\\\\"";

TEST(QuotedWords, BackslashRunsBeforeQuotes) {
  struct {
    const char* name;
    std::u16string line;
    Words words;
  } cases[] = {
      {"none", u"zelkora.exe", {}},
      {"blanks and tabs only", u"zelkora.exe  \t ", {}},
      {"blanks and tabs separate", u"zelkora.exe a \t b", {"a", "b"}},
      {"a quoted blank", u"zelkora.exe \"c:\\my hub\"", {"c:\\my hub"}},
      {"blanks inside quotes kept", u"zelkora.exe \"c:\\hub  \"", {"c:\\hub  "}},
      {"quotes inside a word", u"zelkora.exe c:\\my\" hub\"x", {"c:\\my hubx"}},
      {"an empty quoted word", u"zelkora.exe \"\" x", {"", "x"}},
      {"an unclosed quote runs to the end", u"zelkora.exe \"a b", {"a b"}},
      {"backslashes before no quote", u"zelkora.exe \\\\srv\\share\\\\", {"\\\\srv\\share\\\\"}},
      {"cmd: odd run at the end", u"zelkora.exe \"C:\\MY HUB\\\"", {"C:\\MY HUB\\"}},
      {"cmd: odd run, then a blank", u"zelkora.exe \"C:\\MY HUB\\\" ", {"C:\\MY HUB\\"}},
      {"cmd: odd run, then a tab", u"zelkora.exe \"C:\\A\\\"\tb", {"C:\\A\\", "b"}},
      {"cmd: three give two", u"zelkora.exe \"\\\\srv\\x\\\\\\\"", {"\\\\srv\\x\\\\"}},
      {"standard: even run at the end", u"zelkora.exe \"C:\\MY HUB\\\\\"", {"C:\\MY HUB\\"}},
      {"standard: four give two", u"zelkora.exe \"\\\\srv\\x\\\\\\\\\"", {"\\\\srv\\x\\\\"}},
      {"standard: even run opens a quote", u"zelkora.exe a\\\\\"b c\"", {"a\\b c"}},
      {"a quoted program name keeps its backslash",
       u"\"C:\\Program Files\\z.exe\" c:\\hub",
       {"c:\\hub"}},
      {"a program name ends at a tab", u"z.exe\tc:\\hub", {"c:\\hub"}},
      {"beyond ASCII, and a lone surrogate",
       u"z.exe c:\\h\u00E9 \xD800",
       {"c:\\h\xC3\xA9", "\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    const QuotedWords read = ReadQuotedWords(c.line);
    EXPECT_EQ(read.Error, "") << c.name;
    EXPECT_EQ(read.Words, c.words) << c.name;
  }
}

// A quote escaped by the usual rule would be part of the value: no path holds one.
TEST(QuotedWords, AQuoteInAValueIsAUsageError) {
  const std::u16string lines[] = {
      u"zelkora.exe \"a\\\"b\"",        // inside a stretch, not at its end
      u"zelkora.exe \"C:\\A\\\"x y",    // a closing quote that a word goes on after
      u"zelkora.exe a\\\"b",            // outside quotes
      u"zelkora.exe \\\\\\\"",          // outside quotes, at the end
      u"zelkora.exe ok \"C:\\A\\\"\"",  // an odd run, then two quotes
  };
  for (const std::u16string& line : lines) {
    const QuotedWords read = ReadQuotedWords(line);
    EXPECT_EQ(read.Error, QuoteError) << testing::PrintToString(read.Words);
    EXPECT_TRUE(read.Words.empty());
  }
}

// The lines of a report, in cmd's form and in the usual rule's (PowerShell 7.3, Python,
// Wine's launcher), read as the program reads the words.
TEST(QuotedWords, TypedAndProgramQuotedLinesGiveTheSameSettings) {
  for (const std::u16string line :
       {u"zelkora.exe --set \"inbound=C:\\VELT IN\\\" --set outbound=c:\\out2",
        u"zelkora.exe --set \"inbound=C:\\VELT IN\\\\\" --set outbound=c:\\out2"}) {
    const QuotedWords read = ReadQuotedWords(line);
    ASSERT_EQ(read.Error, "");
    MemoryFileSystem files(IniBytes(TypicalRunLines()));
    const OptionsResult result =
        RunSettingsOptions(ReadCommandLine(read.Words), Charset::Utf8, files, files.ProcessSeam());
    EXPECT_EQ(result.Status, 0) << result.Errors;
    SettingsImage expected = TypicalRunLines();
    expected[3] = "C:\\VELT IN\\";
    expected[4] = "C:\\OUT2\\";
    EXPECT_EQ(files.File(), IniBytes(expected));
  }
  // A for /f loop's --set "%a", one line at a time.
  for (const std::u16string line : {u"zelkora.exe --set \"log-directory=C:\\A B\\\"",
                                    u"zelkora.exe --set \"log-directory=C:\\A B\\\\\""}) {
    EXPECT_EQ(ReadQuotedWords(line).Words, (Words{"--set", "log-directory=C:\\A B\\"}));
  }
  for (const std::u16string line :
       {u"zelkora.exe \"C:\\MY HUB\\\"", u"zelkora.exe \"C:\\MY HUB\\\" ",
        u"zelkora.exe \"C:\\MY HUB\\\\\"", u"zelkora.exe \"C:\\MY HUB\\\\\" "}) {
    const QuotedWords read = ReadQuotedWords(line);
    const TailText text = TailTextOf(read.Words, Charset::Utf8);
    ASSERT_FALSE(text.Error);
    const std::string tail = MakeCommandTail(text.Codes);
    EXPECT_EQ(HubDirectory(tail, HubModeFor(tail)), "C:\\MY HUB\\");
  }
}

TEST(QuotedWords, TheTailAndTheOptionsComeFromTheWords) {
  struct {
    std::u16string line;
    CommandAction action;
    std::string line_six;
  } cases[] = {
      {u"zelkora.exe c:\\my   hub", CommandAction::Run, "C:\\MY HUB\\"},
      {u"zelkora.exe \"c:\\hub  \"", CommandAction::Run, "C:\\HUB  \\"},
      {u"zelkora.exe c:\\h\u00E9", CommandAction::Run, "C:\\H\x82\\"},
      {u"zelkora.exe \u00E9\u00E9", CommandAction::Run, ""},
      {u"zelkora.exe \" --help\"", CommandAction::Help, ""},
      {u"zelkora.exe --hlep", CommandAction::Refused, ""},
      {u"zelkora.exe /help", CommandAction::Help, ""},
      {u"zelkora.exe \"/version\"", CommandAction::Version, ""},
      {u"zelkora.exe \"c:\\a --help\"", CommandAction::Run, "C:\\A --HELP\\"},
  };
  for (const auto& c : cases) {
    const QuotedWords read = ReadQuotedWords(c.line);
    EXPECT_EQ(ReadCommandLine(read.Words, OptionPrefixes::DashAndSlash).Action, c.action)
        << testing::PrintToString(read.Words);
    if (c.action != CommandAction::Run) continue;
    const TailText text = TailTextOf(read.Words, Charset::Utf8);
    ASSERT_FALSE(text.Error);
    const std::string tail = MakeCommandTail(text.Codes);
    EXPECT_EQ(HubDirectory(tail, HubModeFor(tail)), c.line_six);
  }
}

}  // namespace
}  // namespace zelkora
