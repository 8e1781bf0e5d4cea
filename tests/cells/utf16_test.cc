#include "cells/utf16.h"

#include <gtest/gtest.h>

namespace zelkora {
namespace {

TEST(Utf16, PathsGoBothWays) {
  struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ASCII", "VELTRANE.INI", u"VELTRANE.INI"},
      {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
      {"three-byte", "\xE2\x88\x9A", u"\u221A"},
      {"outside the BMP: a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.name;
  }
}

TEST(Utf16, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf16FromUtf8("a\x80"
                          "b"),
            u"a\uFFFDb")
      << "a stray continuation byte";
  EXPECT_EQ(Utf16FromUtf8("\xC3"), u"\uFFFD") << "cut off";
  EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD") << "an overlong slash";
  EXPECT_EQ(Utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "an encoded surrogate";
  EXPECT_EQ(Utf8FromUtf16(u"x\xD800y"), "x\xEF\xBF\xBDy") << "a lone high surrogate";
}

TEST(Utf16, CommandLineWordsBecomeCodePage437) {
  struct {
    const char* name;
    std::u16string words;
    std::string expected;
  } cases[] = {
      {"ASCII", u"c:\\hub dir", "c:\\hub dir"},
      {"e acute and the square root", u"\u00E9\u221A", "\x82\xFB"},
      {"no code: a question mark", u"\u20AC\u4E2D", "??"},
      {"a surrogate pair is one character", u"a\xD83D\xDE00z", "a?z"},
      {"a lone surrogate", u"\xDC00", "?"},
      {"a carriage return stays, to cut the tail", u"ab\rcd", "ab\rcd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437FromUtf16(c.words), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zelkora
