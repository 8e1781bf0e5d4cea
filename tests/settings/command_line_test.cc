#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkora {
namespace {

TEST(CommandLine, OptionsAreReadFromTheWordsAndEveryOtherLineIsARun) {
  using enum CommandAction;
  struct {
    std::vector<std::string> words;
    CommandAction action;
    std::string error;
  } cases[] = {
      {{}, Run, ""},
      {{"c:\\hub"}, Run, ""},
      {{"c:\\my", "hub"}, Run, ""},
      {{"c:\\hub", "--help"}, Run, ""},  // a later word is part of the hub directory
      {{"--help"}, Help, ""},
      {{"-h"}, Help, ""},
      {{"/?"}, Help, ""},
      {{"-?"}, Help, ""},
      {{" --help "}, Help, ""},  // blanks around a word, as a quoted word may have
      {{"", "  ", "--version"}, Version, ""},
      {{"--version"}, Version, ""},
      {{"--hlep"}, Refused, "unknown option '--hlep'"},
      {{"--HELP"}, Refused, "unknown option '--HELP'"},
      {{"-x", "c:\\hub"}, Refused, "unknown option '-x'"},
      {{" -"}, Refused, "unknown option '-'"},
      {{"--help", "me"}, Refused, "unexpected 'me' after '--help'"},
      {{"--version", "--help"}, Refused, "unexpected '--help' after '--version'"},
      // The joined line "--help" is what the old rule matched: no word of it is an option.
      {{"-", "-help"}, Refused, "unknown option '-'"},
      {{"/?x"}, Run, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandRequest request = ReadOptions(c.words, OptionPrefixes::Dash);
    EXPECT_EQ(request.Action, c.action);
    EXPECT_EQ(request.Error, c.error);
  }
}

// Where '/' starts options (Windows) a mistyped one is refused too, never a hub directory;
// on POSIX such a word is a path.
TEST(CommandLine, SlashOptionsWhereSlashStartsOptions) {
  using enum CommandAction;
  struct {
    std::vector<std::string> words;
    CommandAction windows;
    CommandAction posix;
  } cases[] = {
      {{"/?"}, Help, Help},
      {{"-?"}, Help, Help},
      {{"/h"}, Help, Run},
      {{"/help"}, Help, Run},
      {{"/version"}, Version, Run},
      {{"/x"}, Refused, Run},
      {{"/plain"}, Refused, Run},
      {{"/?x"}, Refused, Run},
      {{"/HELP"}, Refused, Run},
      {{"/srv/hub"}, Refused, Run},
      {{"/help", "me"}, Refused, Run},
      {{"c:\\hub", "/help"}, Run, Run},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(ReadOptions(c.words, OptionPrefixes::DashAndSlash).Action, c.windows);
    EXPECT_EQ(ReadOptions(c.words, OptionPrefixes::Dash).Action, c.posix);
  }
  EXPECT_EQ(ReadOptions({"/plain"}, OptionPrefixes::DashAndSlash).Error, "unknown option '/plain'");
  EXPECT_EQ(ReadOptions({"/help", "me"}, OptionPrefixes::DashAndSlash).Error,
            "unexpected 'me' after '/help'");
}

}  // namespace
}  // namespace zelkora
