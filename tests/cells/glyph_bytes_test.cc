/*
 * Checks the bytes sent for a code in each charset, first against chosen examples and then, for
 * ASCII, over the whole range of codes.
 */
#include "cells/glyph_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

TEST(GlyphBytes, AsciiModeSendsStandInsForEveryGlyphOutsidePrintableAscii) {
  struct Case {
    std::uint8_t code;
    const char* expected;
  } cases[] = {
      {'A', "A"}, {' ', " "}, {'~', "~"}, {0, " "},    // printable ASCII, and 0's blank
      {251, "*"}, {196, "-"}, {205, "-"}, {179, "|"},  // √, ─ ═ │
      {186, "|"}, {201, "+"}, {197, "+"}, {217, "+"},  // ║ ╔ ┼ ┘
      {176, "#"}, {178, "#"}, {219, "#"}, {223, "#"},  // ░ ▓ █ ▀
      {130, "?"}, {1, "?"},   {27, "?"},  {127, "?"},  // é ☺ ← ⌂
      {255, "?"}, {154, "?"}, {7, "?"},   {13, "?"},   // hard space, Ü, •, ♪
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphBytes(c.code, Charset::Ascii), c.expected) << "code " << int(c.code);
  }
  // The table above only samples; this sweep holds every code to one printable byte. The size is
  // asserted first because bytes[0] needs a byte to read.
  for (int code = 0; code < 256; ++code) {
    std::string_view bytes = GlyphBytes(static_cast<std::uint8_t>(code), Charset::Ascii);
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_TRUE(bytes[0] >= 0x20 && bytes[0] <= 0x7E) << "code " << code;
  }
}

TEST(GlyphBytes, OtherModesSendTheGlyphOrTheCode) {
  EXPECT_EQ(GlyphBytes(251, Charset::Utf8), "\xE2\x88\x9A");
  EXPECT_EQ(GlyphBytes(0, Charset::Utf8), " ");
  EXPECT_EQ(GlyphBytes(251, Charset::Cp437), "\xFB");
  // Byte 27 is ESC, which a terminal would take as the start of a sequence, so "<" goes out
  // instead.
  EXPECT_EQ(GlyphBytes(27, Charset::Cp437), "<");
}

}  // namespace
}  // namespace zelkora
