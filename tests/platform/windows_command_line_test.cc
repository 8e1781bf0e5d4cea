// The Windows command line as cmd hands it over, split and read as the tail (run under
// Wine here, on literal lines: cmd under Wine quotes again what it passes on). Windows only.
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends.h"
#include "program/command_line.h"
#include "settings/command_tail.h"

namespace zelkora {
namespace {

// Line 6 of a run started with this command line; the tail's error when it has none.
std::string LineSixOf(const std::u16string& line) {
  const std::optional<std::vector<std::string>> words = SplitCommandLine(line);
  if (!words) return "(no words)";
  const TailText text = TailTextOf(*words, CommandLineCharset(Charset::Cp437));
  if (text.Error) return *text.Error;
  const std::string tail = MakeCommandTail(text.Codes);
  return HubDirectory(tail, HubModeFor(tail));
}

TEST(WindowsCommandLine, CmdLinesGiveTheHubDirectoryTyped) {
  struct {
    const char* name;
    std::u16string line;
    std::string line_six;
  } cases[] = {
      {"the README's example", u"zelkora.exe c:\\hub", "C:\\HUB\\"},
      {"a blank needs quotes", u"zelkora.exe \"c:\\my hub\"", "C:\\MY HUB\\"},
      {"unquoted words are joined", u"zelkora.exe c:\\my   hub", "C:\\MY HUB\\"},
      {"cmd's quoted backslash at the end", u"zelkora.exe \"C:\\MY HUB\\\"", "C:\\MY HUB\\"},
      {"the same, the backslash doubled", u"zelkora.exe \"C:\\MY HUB\\\\\"", "C:\\MY HUB\\"},
      {"a quoted path to the program", u"\"C:\\Program Files\\zelkora.exe\" c:\\hub", "C:\\HUB\\"},
      {"e acute is 0x82, as typed", u"zelkora.exe c:\\h\u00E9", "C:\\H\x82\\"},
      {"two characters stay a node", u"zelkora.exe \u00E9\u00E9", ""},
      {"no code page 437 form", u"zelkora.exe c:\\\u20AC",
       "zelkora: the command line holds U+20AC, which code page 437 does not have"},
      {"a lone surrogate", u"zelkora.exe c:\\\xD800",
       "zelkora: the command line holds U+FFFD, which code page 437 does not have"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineSixOf(c.line), c.line_six) << c.name;
  }
}

TEST(WindowsCommandLine, OptionsAreTheSplitWords) {
  struct {
    std::u16string line;
    CommandAction action;
  } cases[] = {
      {u"zelkora.exe /?", CommandAction::Help},
      {u"zelkora.exe --version", CommandAction::Version},
      {u"zelkora.exe \" --help\"", CommandAction::Help},
      {u"zelkora.exe --hlep", CommandAction::Refused},
      {u"zelkora.exe \"c:\\a --help\"", CommandAction::Run},
      {u"zelkora.exe", CommandAction::Run},
  };
  for (const auto& c : cases) {
    const std::optional<std::vector<std::string>> words = SplitCommandLine(c.line);
    ASSERT_TRUE(words);
    EXPECT_EQ(ReadCommandLine(*words).Action, c.action) << testing::PrintToString(*words);
  }
}

}  // namespace
}  // namespace zelkora
