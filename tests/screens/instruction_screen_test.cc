/*
 * Checks the instruction screen's drawing, the wrapping of its first item and the question that
 * decides whether setup continues. Layout is compared by row, column and colour, with text lengths
 * checked separately. The coordinator's name and address are build settings unless the caller
 * passes others, so the tests allow for an item of varying width. An accepted answer returns to
 * the caller with the screen left as drawn, while any other answer tried clears it and ends the
 * run with status 0.
 */
#include "screens/instruction_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_fixture.h"

namespace zelkora {
namespace {

TEST(InstructionScreen, DrawsTheBarTheTextsAndTheQuestion) {
  ScreenRig rig("\r");
  ASSERT_EQ(rig.Run([&] { InstructionScreen(rig.console); }), std::nullopt);
  const TextScreen& screen = rig.console.Screen;

  // The background is tested cell by cell, so the bar has to reach column 80 whatever the width of
  // its title.
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(screen.At(1, column).Bg, Blue) << column;
  }
  for (const PlacedText& text : InstructionTexts) EXPECT_TRUE(Shows(screen, text));
  // Item 1 carries the build's coordinator texts.
  const std::string item1 = std::string("1. Obtain a 3-digit Veltrane ID number from ") +
                            ZELKORA_COORDINATOR_NAME + " (" + ZELKORA_COORDINATOR_EMAIL + ").";
  EXPECT_TRUE(Shows(screen, 7, 1, LightCyan, Black, item1));
  EXPECT_TRUE(Shows(screen, 1, 1, BrightWhite, Blue,
                    "TAMBROK DOOR SOFTWARE:  V E L T R A N E     S E T U P    I N S T R U C T "
                    "I O N S"));
  EXPECT_TRUE(Shows(screen, 21, 9, Yellow, Black,
                    "Would you like to CREATE or MODIFY the VELTRANE.INI file? <Y/n> "));
  // A longer item 1 goes on in row 8, which is otherwise empty.
  std::vector<int> empty_rows = {2, 6, 12, 14, 16, 19, 20, 22, 23, 24, 25};
  // Up to 80 characters fit in row 7. Only then must row 8 be blank, as the width depends on the
  // build's coordinator texts.
  if (item1.size() <= 80) empty_rows.push_back(8);
  for (int row : empty_rows) {
    EXPECT_EQ(RowText(screen, row), std::string(80, ' ')) << "row " << row;
  }
  // The answer is read right behind the question; Enter leaves the cursor there.
  EXPECT_EQ(screen.Row(), 21);
  // The question starts at column 9 and is 64 characters long with its closing blank, so the
  // cursor stands at 9 + 64 = 73.
  EXPECT_EQ(screen.Column(), 73);
}

TEST(InstructionScreen, ItemOneNamesTheCoordinatorGivenAndGoesOnInRowEight) {
  struct {
    // Passed to the screen explicitly, so these cases do not depend on the build's settings. The
    // second gives 104 characters: 80 fill row 7, breaking inside the address, and 24 go on at
    // column 1 of row 8.
    Coordinator coordinator;
    std::string row7;
    std::string row8;
  } cases[] = {
      {{"Ann Example", "ann@example.org"},
       "1. Obtain a 3-digit Veltrane ID number from Ann Example (ann@example.org).",
       ""},
      {{"the Veltrane network coordinator", "veltrane-ids@example.org"},
       "1. Obtain a 3-digit Veltrane ID number from the Veltrane network coordinator (ve",
       "ltrane-ids@example.org)."},
  };
  for (const auto& test : cases) {
    ScreenRig rig("\r");
    ASSERT_EQ(rig.Run([&] { InstructionScreen(rig.console, test.coordinator); }), std::nullopt);
    const TextScreen& screen = rig.console.Screen;
    EXPECT_TRUE(Shows(screen, 7, 1, LightCyan, Black, test.row7)) << test.row7;
    // The row is read back as 80 characters, so the expected text is padded with blanks; an empty
    // continuation therefore demands a blank row.
    EXPECT_EQ(RowText(screen, 8), test.row8 + std::string(80 - test.row8.size(), ' '));
    if (!test.row8.empty()) {
      EXPECT_TRUE(Shows(screen, 8, 1, LightCyan, Black, test.row8));
    }
    EXPECT_TRUE(Shows(screen, 21, 9, Yellow, Black,
                      "Would you like to CREATE or MODIFY the VELTRANE.INI file? <Y/n> "));
  }
}

TEST(InstructionScreen, TextLengthsAreAsPublished) {
  // Rows 3, 4, 5, 9, 10, 11, 13, 15, 17, 18: their lengths catch a dropped blank.
  const std::pair<int, int> lengths[] = {{3, 78},  {4, 76},  {5, 79},  {9, 77},  {10, 77},
                                         {11, 42}, {13, 56}, {15, 58}, {17, 74}, {18, 72}};
  for (auto [row, length] : lengths) {
    // Without this flag a row missing from the table would pass unnoticed, since the length check
    // would never run.
    bool found = false;
    for (const PlacedText& text : InstructionTexts) {
      if (text.Row != row) continue;
      found = true;
      EXPECT_EQ(static_cast<int>(text.Text.size()), length) << "row " << row;
    }
    EXPECT_TRUE(found) << "row " << row;
  }
}

struct AnswerCase {
  const char* keys;
  bool goes_on;
};

// The answer is compared as a whole and without trimming: "yes" and "y" with a blank on either
// side end the run just as "n" does. Enter alone counts as yes.
TEST(InstructionScreen, GoesOnOnlyForYOrEnter) {
  const AnswerCase cases[] = {
      {"\r", true},    {"y\r", true},    {"Y\r", true},    {"n\r", false},
      {"N\r", false},  {"yes\r", false}, {"Yes\r", false}, {" y\r", false},
      {"y \r", false}, {"@\r", false},   {"x\r", false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRig rig(c.keys);
    // No status means that the screen returned normally; a value is the exit status of a run that
    // it ended.
    const std::optional<int> status = rig.Run([&] { InstructionScreen(rig.console); });
    if (c.goes_on) {
      EXPECT_EQ(status, std::nullopt);
      continue;
    }
    EXPECT_EQ(status, 0);
    // Cleared in the question's colours: black, yellow still in force.
    EXPECT_TRUE(BlankAndBlack(rig.console.Screen));
    // The bottom right cell shows that the clearing reached the far corner in these colours.
    EXPECT_EQ(rig.console.Screen.At(25, 80).Fg, Yellow);
    EXPECT_EQ(rig.console.Screen.Foreground(), Yellow);
    EXPECT_EQ(rig.console.Screen.Row(), 1);
    EXPECT_EQ(rig.console.Screen.Column(), 1);
  }
}

}  // namespace
}  // namespace zelkora
