#include "settings/command_tail.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zelkora {
namespace {

struct TailCase {
  const char* name;
  std::string command_line;
  std::string tail;
  bool hub_mode;
  std::string line6;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, MakesTailModeAndHubDirectory) {
  const TailCase& c = GetParam();
  const std::string tail = MakeCommandTail(c.command_line);
  EXPECT_EQ(tail, c.tail);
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

}  // namespace
}  // namespace zelkora
