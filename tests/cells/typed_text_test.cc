/*
 * Checks that CodesOfTyped turns typed bytes into code page 437 codes under each Charset, and that
 * ShownText undoes it for UTF-8 and code page 437. A table drives the first test: a row expects
 * either codes with an empty problem, or std::nullopt with the exact problem text. The second test
 * feeds the output of one function straight into the other.
 */
#include "cells/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

TEST(TypedText, EachCharsetReadsBytesAsTypedKeysDo) {
  struct {
    const char* name;
    Charset charset;
    std::string bytes;
    std::optional<std::string> codes;
    std::string problem;
  } cases[] = {
      {"utf8_ascii", Charset::Utf8, "c:\\Velt in", "c:\\Velt in", ""},
      {"utf8_e_acute", Charset::Utf8, "\xc3\xa9", "\x82", ""},
      {"utf8_check_mark_glyph", Charset::Utf8, "\xe2\x88\x9a", "\xfb", ""},
      {"utf8_smiley_is_code_1", Charset::Utf8, "\xe2\x98\xba", "\x01", ""},
      {"utf8_note_is_code_13", Charset::Utf8, "\xe2\x99\xaa", "\r", ""},
      {"utf8_euro_has_no_code", Charset::Utf8, "a\xe2\x82\xac", std::nullopt,
       "the character U+20AC has no code page 437 form"},
      {"utf8_latin1_byte", Charset::Utf8, "\xe9", std::nullopt, "the byte 0xE9 is not UTF-8"},
      {"utf8_cut_short", Charset::Utf8, "\xe2\x88", std::nullopt, "the byte 0xE2 is not UTF-8"},
      {"utf8_overlong", Charset::Utf8, "\xe0\x80\xaf", std::nullopt, "the byte 0xE0 is not UTF-8"},
      {"cp437_raw", Charset::Cp437, "\x82\x01\xff", "\x82\x01\xff", ""},
      {"latin1_e_acute", Charset::Ascii, "\xe9", "\x82", ""},
      {"latin1_c1_has_no_code", Charset::Ascii, "\x85", std::nullopt,
       "the character U+0085 has no code page 437 form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TypedText text = CodesOfTyped(c.bytes, c.charset);
    EXPECT_EQ(text.Codes, c.codes);
    EXPECT_EQ(text.Problem, c.problem);
  }
}

// What --show prints, --set reads back: every code but 0 (which no value holds).
TEST(TypedText, ShownTextReadsBackInUtf8AndCp437) {
  std::string codes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 1; code < 256; ++code) codes += static_cast<char>(code);
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    EXPECT_EQ(CodesOfTyped(ShownText(codes, charset), charset).Codes, codes);
  }
  EXPECT_EQ(ShownText("a\xfb\x82", Charset::Utf8), "a\xe2\x88\x9a\xc3\xa9");
  // Ascii output loses information, so it has no place in the round trip: 0xFB becomes *, while
  // 0x82 and 0x01 both become ?.
  EXPECT_EQ(ShownText("a\xfb\x82\x01", Charset::Ascii), "a*??");
}

}  // namespace
}  // namespace zelkora
