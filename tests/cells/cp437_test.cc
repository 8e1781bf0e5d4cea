/*
 * Checks a glyph table in both directions: from code to code point and UTF-8 bytes, and from code
 * point back to code. The forward half is compared with a tab-separated reference file read at run
 * time, using a small UTF-8 decoder kept here so the encoder isn't checked against itself. The
 * tests share no state and can run in any order.
 */
#include "cells/cp437.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace zelkora {
namespace {

// Decodes one UTF-8 sequence of 1 to 3 bytes; -1 when it is not exactly one code point.
long DecodeOne(std::string_view bytes) {
  // The cast matters where char is signed: E2 would be negative there and pass the one-byte test
  // below.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() == 1 && byte(0) < 0x80) return byte(0);
  if (bytes.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
    return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
  }
  if (bytes.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
      (byte(2) & 0xC0) == 0x80) {
    // E2 88 9A gives 2 << 12 | 8 << 6 | 1A, which is 221A.
    return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
  return -1;
}

TEST(Cp437, EveryGlyphMatchesTheReferenceTableAndIsOneCodePointOfUtf8) {
  std::ifstream tsv(ZELKORA_TEST_DATA "/cp437-unicode.tsv");
  ASSERT_TRUE(tsv) << "reference table not found";
  std::string line;
  std::getline(tsv, line);  // header
  int rows = 0;
  while (std::getline(tsv, line)) {
    std::istringstream fields(line);
    int code = 0;
    std::string unicode;
    fields >> code >> unicode;
    // Drops the two-character prefix before the hex digits; a row without a second field throws
    // here and fails the test.
    const char32_t expected = std::stoul(unicode.substr(2), nullptr, 16);
    EXPECT_EQ(GlyphCodePoint(code), expected) << "code " << code;
    EXPECT_EQ(DecodeOne(GlyphUtf8(code)), static_cast<long>(expected)) << "code " << code;
    ++rows;
  }
  // Without the count, a truncated or empty table would pass.
  EXPECT_EQ(rows, 256);
}

TEST(Cp437, NoGlyphIsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    for (char byte : GlyphUtf8(code)) {
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value >= 0x20 && value != 0x7F) << "code " << code;
    }
  }
}

TEST(Cp437, TheWayBackReturnsEveryCodeButZero) {
  std::set<int> seen;
  // Starts at 1 because code 0 draws as a space, and a space reads back as 32.
  for (int code = 1; code < 256; ++code) {
    auto back = CodeForCodePoint(GlyphCodePoint(code));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
    seen.insert(*back);
  }
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, FixedPointsAndGlyphsWithoutACode) {
  struct Case {
    char32_t cp;
    std::optional<std::uint8_t> code;
  } cases[] = {
      {U' ', 32},
      {U'\u00A0', 255},
      {U'\u221A', 251},
      {U'\u2190', 27},
      {U'\u2302', 127},
      {U'\u263A', 1},
      {U'A', 65},
      {U'~', 126},
      {U'\u00C7', 128},
      {U'\u00E9', 130},
      {0, std::nullopt},
      {U'\x1b', std::nullopt},
      {0x7F, std::nullopt},
      {U'\u20AC', std::nullopt},
      {U'\uFFFD', std::nullopt},
      {0x1F600, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeForCodePoint(c.cp), c.code) << "U+" << std::hex << static_cast<long>(c.cp);
  }
}

}  // namespace
}  // namespace zelkora
