/*
 * Checks the conversion between UTF-8 and UTF-16, both ways for valid text and with U+FFFD in
 * place of broken input.
 */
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
  // The literal is split because a hex escape takes every hex digit that follows: joined up, the b
  // would belong to the escape.
  EXPECT_EQ(Utf16FromUtf8("a\x80"
                          "b"),
            u"a\uFFFDb")
      << "a stray continuation byte";
  EXPECT_EQ(Utf16FromUtf8("\xC3"), u"\uFFFD") << "cut off";
  EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD") << "an overlong slash";
  // Each of the three bytes is replaced on its own, so one bad sequence can give several U+FFFD.
  EXPECT_EQ(Utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "an encoded surrogate";
  EXPECT_EQ(Utf8FromUtf16(u"x\xD800y"), "x\xEF\xBF\xBDy") << "a lone high surrogate";
}

}  // namespace
}  // namespace zelkora
