#include "settings/command_tail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cells/key_decoder.h"
#include "cells/utf8.h"

namespace zelkora {
namespace {

struct TailCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // A std::string because one row holds a NUL: its length, 7, is given so that the bytes after the
  // NUL are really there to be cut.
  std::string command_line;
  std::string tail;
  // True from four characters on: "C:\" has three and stays false, while a tab before it makes
  // four.
  bool hub_mode;
  // The tail plus a backslash, unless it already ends in one; empty in node mode.
  std::string line6;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TailCase's namespace;
// otherwise a row prints by the default printer, not by name.
void PrintTo(const TailCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, MakesTailModeAndHubDirectory) {
  const TailCase& c = GetParam();
  const std::string tail = MakeCommandTail(c.command_line);
  EXPECT_EQ(tail, c.tail);
  // The mode comes from the computed tail, not from the row, so a wrong tail can fail all three
  // checks.
  EXPECT_EQ(HubModeFor(tail), c.hub_mode);
  EXPECT_EQ(HubDirectory(tail, HubModeFor(tail)), c.line6);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTailTest,
    testing::Values(
        TailCase{"no_tail_is_node_mode", "", "", false, ""},
        TailCase{"three_characters_stay_node_mode", "c:\\", "C:\\", false, ""},
        TailCase{"one_character_stays_node_mode", "x", "X", false, ""},
        TailCase{"blanks_only_make_an_empty_tail", "     ", "", false, ""},
        TailCase{"leading_blanks_skipped_then_hub", "  c:\\hub", "C:\\HUB", true, "C:\\HUB\\"},
        TailCase{"a_tab_is_not_skipped_and_counts", "\tc:\\", "\tC:\\", true, "\tC:\\"},
        TailCase{"an_ending_backslash_gets_no_second", "c:\\hub\\", "C:\\HUB\\", true, "C:\\HUB\\"},
        TailCase{"trailing_blanks_stay_before_the_backslash", "c:\\hub  ", "C:\\HUB  ", true,
                 "C:\\HUB  \\"},
        TailCase{"cut_at_carriage_return", "c:\\hub\rmore", "C:\\HUB", true, "C:\\HUB\\"},
        TailCase{"cut_at_nul", std::string("ab\0cdef", 7), "AB", false, ""},
        TailCase{"only_a_to_z_upper_cased", "d:\\\xE4x\xFFz", "D:\\\xE4X\xFFZ", true,
                 "D:\\\xE4X\xFFZ\\"},
        TailCase{"four_characters_make_a_hub", "abcd", "ABCD", true, "ABCD\\"}),
    [](const testing::TestParamInfo<TailCase>& info) { return info.param.name; });

// The words as typed keys read them, to code page 437: é is 0x82 whichever way it came.
TEST(CommandTail, WordsAreReadAsTypedKeysAndBecomeCodePage437) {
  struct {
    const char* name;
    std::vector<std::string> words;
    // Decides what a byte means: 0xE9 is é in Ascii mode and becomes 0x82, while Cp437 bytes pass
    // unchanged.
    Charset charset;
    std::string codes;
  } cases[] = {
      {"ASCII words joined by one blank", {"c:\\my", "hub"}, Charset::Utf8, "c:\\my hub"},
      {"UTF-8 e acute and the square root", {"\xC3\xA9\xE2\x88\x9A"}, Charset::Utf8, "\x82\xFB"},
      {"two characters, four bytes", {"\xC3\xA9\xC3\xA9"}, Charset::Utf8, "\x82\x82"},
      {"a PC symbol has its code", {"\xE2\x98\xBA"}, Charset::Utf8, "\x01"},
      {"a control keeps its code, to cut the tail", {"ab\rcd"}, Charset::Utf8, "ab\rcd"},
      {"Latin-1 in ASCII mode", {"\xE9t\xE9"}, Charset::Ascii, "\x82t\x82"},
      {"code page 437 bytes as they are", {"\x82\xFB\x80\xFF"}, Charset::Cp437, "\x82\xFB\x80\xFF"},
      {"no words", {}, Charset::Utf8, ""},
  };
  for (const auto& c : cases) {
    const TailText tail = TailTextOf(c.words, c.charset);
    EXPECT_EQ(tail.Codes, c.codes) << c.name;
    // The message is evaluated only when the check fails, so Error is never dereferenced while
    // empty.
    EXPECT_FALSE(tail.Error) << c.name << ": " << *tail.Error;
  }
}

TEST(CommandTail, ACharacterWithoutACodeOrBrokenUtf8NamesItInOneLine) {
  struct {
    std::vector<std::string> words;
    Charset charset;
    // A decoded character without a code is named as U+ and its hex number; a broken sequence is
    // named by its first byte, as 0xC3 in "ab\xC3".
    std::string error;
  } cases[] = {
      {{"c:\\", "\xE2\x82\xAC"},
       Charset::Utf8,
       "zelkora: the command line holds U+20AC, which code page 437 does not have"},
      {{"a\xF0\x9F\x98\x80z"},
       Charset::Utf8,
       "zelkora: the command line holds U+1F600, which code page 437 does not have"},
      {{"\xEF\xBF\xBD"},
       Charset::Utf8,  // a lone surrogate from Windows
       "zelkora: the command line holds U+FFFD, which code page 437 does not have"},
      {{"c:\\\xE9t\xE9"},
       Charset::Utf8,  // Latin-1 under a UTF-8 locale
       "zelkora: the command line is not UTF-8 text (byte 0xE9)"},
      {{"ab\xC3"}, Charset::Utf8, "zelkora: the command line is not UTF-8 text (byte 0xC3)"},
      {{"\xC0\xAF"}, Charset::Utf8, "zelkora: the command line is not UTF-8 text (byte 0xC0)"},
      {{"\x85"},
       Charset::Ascii,  // a C1 control in Latin-1
       "zelkora: the command line holds U+0085, which code page 437 does not have"},
  };
  for (const auto& c : cases) {
    const TailText tail = TailTextOf(c.words, c.charset);
    // The fallback turns a missing error into a readable mismatch.
    EXPECT_EQ(tail.Error.value_or("(none)"), c.error);
  }
}

// The length counts characters: two é are 2, not the 4 bytes they came as.
TEST(CommandTail, TwoCharactersBeyondAsciiStayANode) {
  const TailText tail = TailTextOf({"\xC3\xA9\xC3\xA9"}, Charset::Utf8);
  EXPECT_FALSE(HubModeFor(MakeCommandTail(tail.Codes)));
  const TailText hub = TailTextOf({"c:\\h\xC3\xA9"}, Charset::Utf8);
  // Only a to z are upper-cased, so é stays 0x82.
  EXPECT_EQ(HubDirectory(MakeCommandTail(hub.Codes), true), "C:\\H\x82\\");
}

}  // namespace
}  // namespace zelkora

namespace zelkora {
namespace {

// What one character reads as: the code page 437 code, or none (a character without a
// code, or bytes that are no character in the charset).
std::optional<std::uint8_t> KeyboardReads(std::string_view bytes, Charset charset) {
  KeyDecoder decoder(charset);
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Expire();
  std::optional<KeyPress> key = decoder.Next();
  if (!key || decoder.Next() || key->Kind != Key::Char) return std::nullopt;
  return key->Code;
}
std::optional<std::uint8_t> TailReads(std::string_view bytes, Charset charset) {
  const CommandLineCodes codes = CodesOfCommandLine(bytes, charset);
  if (codes.NotUtf8 || codes.NoCode || codes.Codes.size() != 1) return std::nullopt;
  return static_cast<std::uint8_t>(codes.Codes[0]);
}

// The command tail reads its characters as the keyboard reads typed ones, in each charset:
// every single byte, and in UTF-8 every character, gives the same code or is refused by
// both. Controls are keys to the keyboard and are left out, as is DEL, which differs by
// design: a key (Backspace or Del) to the keyboard, a code of its own in the tail.
TEST(CommandTailCharacters, ReadAsTheKeyboardReadsThem) {
  for (Charset charset : {Charset::Utf8, Charset::Cp437, Charset::Ascii}) {
    std::vector<std::string> inputs;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
      if (byte != 0x7F) inputs.emplace_back(1, static_cast<char>(byte));
    }
    if (charset == Charset::Utf8) {
      for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string bytes;
        AppendUtf8(bytes, cp);
        inputs.push_back(bytes);
      }
    }
    for (const std::string& input : inputs) {
      ASSERT_EQ(KeyboardReads(input, charset), TailReads(input, charset))
          << "charset " << static_cast<int>(charset) << ", bytes " << testing::PrintToString(input);
    }
  }
}

}  // namespace
}  // namespace zelkora
