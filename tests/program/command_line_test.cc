#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkora {
namespace {

const std::string ScriptRule =
    "--show, --check, --list-doors are given alone; --get, --set, --set-from, --dry-run only "
    "with themselves (--get with --get, the others with each other)";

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
      // The options for scripts by the same rule, in any word.
      {{" --show"}, Show, ""},
      {{"", "--check  "}, Check, ""},
      {{"--show", "x"}, Refused, "--show is given alone"},
      {{"c:\\hub", " --check"}, Refused, "'c:\\hub' cannot go with these options: " + ScriptRule},
      {{"--set", "a=1", "--help"}, Refused, "'--help' cannot go with these options: " + ScriptRule},
      {{"--set", "a=1", " --set"}, Refused, "--set NAME=VALUE is missing its value"},
      {{"--list-doors"}, ListDoors, ""},
      {{"--get", "role", "--get", "inbound"}, Get, ""},
      {{"--get", "role", "--set", "role=NODE"},
       Refused,
       "'--set' cannot go with these options: " + ScriptRule},
      {{"--dry-run", "--set", "a=1"}, Set, ""},
      {{"--set-from", "-", "--set", "a=1", "--dry-run"}, Set, ""},
      {{"--dry-run"}, Refused, "--dry-run goes with --set or --set-from"},
      {{"--dry-run", "--set", "a=1", "--dry-run"}, Refused, "--dry-run is given twice"},
      {{"--show=x"}, Refused, "--show takes no value"},
      {{"--set="}, Refused, "--set NAME=VALUE: the value is empty"},
      {{"--check", "--show"}, Refused, "--check is given alone"},
      // A forgotten --set: no DOS path holds a '=', so this is no hub directory.
      {{"network-id=123"},
       Refused,
       "'network-id=123' is a setting: to set it, give --set network-id=123"},
      {{"c:\\a=b"}, Run, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandRequest request = ReadCommandLine(c.words, OptionPrefixes::Dash);
    EXPECT_EQ(request.Action, c.action);
    EXPECT_EQ(request.Error, c.error);
  }
}

// --plain stands first, and the words after it are the run's command tail.
TEST(CommandLine, PlainLeadsARunAndTheTailFollowsIt) {
  struct {
    std::vector<std::string> words;
    bool plain;
    std::size_t tail_start;
  } cases[] = {
      {{"--plain"}, true, 1},
      {{"--plain", "c:\\hub"}, true, 1},
      {{" ", " --plain", "c:\\my", "hub"}, true, 2},
      {{"c:\\hub", "--plain"}, false, 0},  // a later word is part of the hub directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandRequest request = ReadCommandLine(c.words, OptionPrefixes::Dash);
    EXPECT_EQ(request.Action, CommandAction::Run);
    EXPECT_EQ(request.Plain, c.plain);
    EXPECT_EQ(request.TailStart, c.tail_start);
  }
  EXPECT_EQ(ReadCommandLine(std::vector<std::string>{"--plain", "--show"}).Action,
            CommandAction::Refused);
  EXPECT_EQ(ReadCommandLine(std::vector<std::string>{"--plain", "--hlep"}).Error,
            "unexpected '--hlep' after '--plain'");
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
    EXPECT_EQ(ReadCommandLine(c.words, OptionPrefixes::DashAndSlash).Action, c.windows);
    EXPECT_EQ(ReadCommandLine(c.words, OptionPrefixes::Dash).Action, c.posix);
  }
  using Words = std::vector<std::string>;
  EXPECT_EQ(ReadCommandLine(Words{"/plain"}, OptionPrefixes::DashAndSlash).Error,
            "unknown option '/plain'");
  EXPECT_EQ(ReadCommandLine(Words{"/help", "me"}, OptionPrefixes::DashAndSlash).Error,
            "unexpected 'me' after '/help'");
}

// The word after --set is its NAME=VALUE as it stands, whatever it holds; "--set=" gives it
// in the same word. --check takes a next word as its FILE unless it starts with '-'.
TEST(CommandLine, ValuesKeepTheirWordsAsTheyAre) {
  using enum CommandAction;
  struct {
    std::vector<std::string> words;
    std::vector<GivenValue> values;
    bool dry_run = false;
  } cases[] = {
      {{" --set ", " inbound= c:\\in ", "", "--set", "--show"},
       {{Set, " inbound= c:\\in "}, {Set, "--show"}}},
      {{"--set=door.1=a|b c", " --set=x"}, {{Set, "door.1=a|b c"}, {Set, "x"}}},
      {{"--set-from", "saved", "--set", "role=HUB", "--dry-run"},
       {{SetFrom, "saved"}, {Set, "role=HUB"}},
       true},
      {{"--set-from=-"}, {{SetFrom, "-"}}},
      {{"--get", "role", "--get=door.2"}, {{Get, "role"}, {Get, "door.2"}}},
      {{"--check"}, {}},
      {{"--check", "/tmp/x y.ini"}, {{Check, "/tmp/x y.ini"}}},
      {{"--check=-odd.ini"}, {{Check, "-odd.ini"}}},
      {{"--check", "./-odd.ini"}, {{Check, "./-odd.ini"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandRequest request = ReadCommandLine(c.words);
    EXPECT_EQ(request.Error, "");
    EXPECT_EQ(request.Values, c.values);
    EXPECT_EQ(request.DryRun, c.dry_run);
  }
}

// Every option has its line, what the options of a group do starts in one column, and no
// line reaches the last column.
TEST(CommandLine, TheUsageListsTheOptionsWithinTheWidth) {
  for (const OptionPrefixes prefixes : {OptionPrefixes::Dash, OptionPrefixes::DashAndSlash}) {
    const std::string usage = UsageText(prefixes);
    for (const OptionSpec& option : OptionTable) {
      std::string form(option.Names.back().Text);
      if (option.Takes != OptionValue::None) {
        const bool optional = option.Takes == OptionValue::Optional;
        form.append(optional ? " [" : " ").append(option.ValueName).append(optional ? "]" : "");
      }
      EXPECT_NE(usage.find(form + "  "), std::string::npos) << option.Names.back().Text;
      EXPECT_NE(usage.find(std::string(option.Does) + "\n"), std::string::npos);
    }
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    }
    EXPECT_NE(usage.find("door.1 ... door.27"), std::string::npos);
    const std::size_t help = usage.find("show this text");
    const std::size_t version = usage.find("show the version");
    ASSERT_NE(version, std::string::npos);
    EXPECT_EQ(help - usage.rfind('\n', help), version - usage.rfind('\n', version));
  }
}

}  // namespace
}  // namespace zelkora
