/*
 * Checks how the terminal's setup is chosen from environment values: the character set, the wait
 * after Esc, and whether a run is refused, uses plain lines or uses the screens. The values are
 * passed in as arguments, with nullptr for an unset variable, so the environment of the test run
 * itself is not consulted here. Each test walks a table of cases and labels a failure with the
 * row's name or input. The last test covers the combined decision, the earlier ones the separate
 * readings of one setting.
 */
#include "platform/terminal_environment.h"

#include <gtest/gtest.h>

namespace zelkora {
namespace {

TEST(TerminalEnvironment, ZelkoraCharsetNamesInAnyCase) {
  struct Case {
    const char* name;
    // nullopt means the name is not recognised. Only case is forgiven: a leading blank or one
    // inside, as in "cp 437", makes the name unknown.
    std::optional<Charset> expected;
  } cases[] = {
      {"utf8", Charset::Utf8},   {"UTF-8", Charset::Utf8},  {"Utf-8", Charset::Utf8},
      {"cp437", Charset::Cp437}, {"CP437", Charset::Cp437}, {"437", Charset::Cp437},
      {"ascii", Charset::Ascii}, {"ASCII", Charset::Ascii}, {"latin1", std::nullopt},
      {"utf", std::nullopt},     {" utf8", std::nullopt},   {"cp 437", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetNamed(c.name), c.expected) << c.name;
}

// The order is LC_ALL, LC_CTYPE, LANG, and the search ends at the first one with text, even if a
// later one names UTF-8: "C" before "en_US.UTF-8" gives Ascii.
TEST(TerminalEnvironment, TheFirstNonEmptyLocaleVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    Charset expected;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", Charset::Utf8},
      {nullptr, nullptr, "de_DE.utf8", Charset::Utf8},  // not installed does not matter
      {nullptr, nullptr, "C.UTF-8", Charset::Utf8},
      {nullptr, nullptr, "C", Charset::Ascii},
      {nullptr, nullptr, "en_US.ISO-8859-1", Charset::Ascii},
      {nullptr, nullptr, nullptr, Charset::Ascii},  // a launcher with no locale at all
      {"C", nullptr, "en_US.UTF-8", Charset::Ascii},
      {"", "", "en_US.UTF-8", Charset::Utf8},  // empty ones are skipped
      {nullptr, "POSIX", "en_US.UTF-8", Charset::Ascii},
      {nullptr, "fr_FR.UTF8", "C", Charset::Utf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharsetOfLocale(c.lc_all, c.lc_ctype, c.lang), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Anything outside the range or not purely digits gives the default of 100 and is not clamped:
// 10000 is kept, but 10001 becomes 100. 0 is a valid value, distinct from unset.
TEST(TerminalEnvironment, EscDelayIsDecimalMillisecondsUpTo10000) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {nullptr, 100},          {"", 100},   {"0", 0},      {"25", 25},   {"10000", 10000},
      {"10001", 100},          {"-5", 100}, {"50ms", 100}, {" 50", 100}, {"0x20", 100},
      {"99999999999999", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeWaitOf(c.value), c.expected) << (c.value ? c.value : "unset");
  }
}

TEST(TerminalEnvironment, TermAndCharsetDecideWhetherTheRunStartsAndOnWhat) {
  struct Case {
    const char* name;
    bool output_is_terminal;
    const char* term;
    const char* charset;
    std::optional<int> refused;  // the exit status
    // Compared only in rows without a refusal.
    Charset glyphs;
    const char* says = "";  // what the refusal's message holds
    bool lines = false;     // plain lines in place of the screens
  } cases[] = {
      {"an ordinary terminal", true, "xterm-256color", nullptr, std::nullopt, Charset::Utf8},
      {"dumb", true, "dumb", nullptr, std::nullopt, Charset::Utf8, "", true},
      {"dumb even with a charset", true, "dumb", "cp437", std::nullopt, Charset::Cp437, "", true},
      {"unset", true, nullptr, nullptr, std::nullopt, Charset::Utf8, "", true},
      {"empty", true, "", nullptr, std::nullopt, Charset::Utf8, "", true},
      {"unset with a charset (a BBS)", true, nullptr, "cp437", std::nullopt, Charset::Cp437},
      {"empty with a charset", true, "", "ascii", std::nullopt, Charset::Ascii},
      {"a script's output: TERM plays no part", false, "dumb", nullptr, std::nullopt,
       Charset::Utf8},
      {"a script's output without TERM", false, nullptr, nullptr, std::nullopt, Charset::Utf8},
      {"a bad charset", true, "xterm", "koi8", 2, Charset::Utf8, "ZELKORA_CHARSET"},
      {"a bad charset in a script", false, nullptr, "koi8", 2, Charset::Utf8, "ZELKORA_CHARSET"},
  };
  for (const Case& c : cases) {
    // The locale is fixed at UTF-8, so a row with no charset expects Utf8 and a Cp437 or Ascii
    // result can only come from the charset argument.
    TerminalChoice choice =
        ChooseTerminal(c.output_is_terminal, c.term, c.charset, nullptr, nullptr, "C.UTF-8");
    // Must be an ASSERT: the checks below dereference Refusal, which is empty when the run is
    // allowed.
    ASSERT_EQ(choice.Refusal.has_value(), c.refused.has_value()) << c.name;
    EXPECT_EQ(choice.Lines, c.lines) << c.name;
    if (c.refused) {
      EXPECT_EQ(choice.Refusal->Status, *c.refused) << c.name;
      EXPECT_EQ(choice.Refusal->Message.find('\n'), std::string::npos) << c.name;
      // rfind from position 0 can match only at the start, so this tests the prefix.
      EXPECT_EQ(choice.Refusal->Message.rfind("zelkora: ", 0), 0u) << c.name;
      EXPECT_NE(choice.Refusal->Message.find(c.says), std::string::npos)
          << c.name << ": " << choice.Refusal->Message;
    } else {
      EXPECT_EQ(choice.Glyphs, c.glyphs) << c.name;
    }
  }
}

}  // namespace
}  // namespace zelkora
