/*
 * Runs the completion screen on scripted keys, then compares cells and colours with the expected
 * texts. Rows without text must be blank, and a last line read shows that the wait left its key in
 * the input.
 */
#include "screens/completion_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/line_input.h"
#include "support/run_fixture.h"

namespace zelkora {
namespace {

TEST(CompletionScreen, DrawsTheTitleWithoutABarAndTheFiveRows) {
  ScreenRig rig("kZ\r");
  rig.console.Screen.SetColours(15, 0);
  ASSERT_EQ(rig.Run([&] { CompletionScreen(rig.console); }), std::nullopt);
  const TextScreen& screen = rig.console.Screen;

  for (const PlacedText& text : CompletionTexts) EXPECT_TRUE(Shows(screen, text));
  // The title is 31 characters wide and fills columns 25 to 55, so 24 blanks before it and 25
  // after it make up the 80 columns.
  EXPECT_TRUE(Shows(screen, 1, 25, BrightWhite, Blue, " VELTRANE.INI Created/Updated! "));
  EXPECT_TRUE(Shows(screen, 1, 1, BrightWhite, Black, std::string(24, ' ')));
  EXPECT_TRUE(Shows(screen, 1, 56, BrightWhite, Black, std::string(25, ' ')));
  EXPECT_TRUE(Shows(screen, 16, 1, BrightWhite, Black,
                    "to modify any exisiting entries!" + std::string(21, ' ')));
  EXPECT_EQ(CompletionTexts[4].Text.size(), 73u);
  for (int row : {2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
    EXPECT_EQ(RowText(screen, row), std::string(80, ' ')) << "row " << row;
  }
  // The key that ended the wait is left for whatever reads next.
  EXPECT_EQ(LineInput(rig.console), "kZ");
}

}  // namespace
}  // namespace zelkora
