#include "settings/answer_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

TEST(AnswerRules, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(UpperCase("abc xyz"), "ABC XYZ");
  EXPECT_EQ(UpperCase("`{@[\x81\xE4\xFF"), "`{@[\x81\xE4\xFF");
  EXPECT_EQ(UpperCase(""), "");
}

TEST(AnswerRules, DirectoryTextTrimsBlanksAndEndsInOneBackslash) {
  struct {
    std::string answer;
    std::string stored;
  } cases[] = {
      {"C:\\VELTIN", "C:\\VELTIN\\"},
      {"C:\\VELTIN\\", "C:\\VELTIN\\"},
      {"C:\\VELTIN   ", "C:\\VELTIN\\"},
      {"  C:\\X", "  C:\\X\\"},
      {"   ", "\\"},
      {"", "\\"},
      {"C:\\DOORS\\  ", "C:\\DOORS\\"},
      {"@ ", "@\\"},
      {"A\t", "A\t\\"},  // only blanks are trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryText(c.answer), c.stored) << c.answer;
}

TEST(AnswerRules, RefusesWhatWouldNotReadBack) {
  struct {
    std::string answer;
    bool breaks_value;
    bool breaks_directory;
  } cases[] = {
      {"C:\\VELTIN", false, false},
      {"A,B", true, true},
      {",", true, true},
      {std::string("AB\x1A"), true, true},
      {"A\rB", true, true},  // codes 13 and 10 type as the glyphs of their cells
      {"A\n", true, true},
      {"\"C:\\X", false, true},
      {"  \"C:\\X", false, true},   // the reader skips the blanks
      {"\t\"C:\\X", false, false},  // but not a tab
      {"C:\\\"X\"", false, false},  // a quote inside reads as itself
      {"   ", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BreaksValue(c.answer), c.breaks_value) << c.answer;
    EXPECT_EQ(BreaksDirectory(c.answer), c.breaks_directory) << c.answer;
  }
}

}  // namespace
}  // namespace zelkora
