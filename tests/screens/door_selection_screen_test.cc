/*
 * Drives the door menu with scripted answers and checks both what it draws and what it leaves in
 * the setup state. A door's settings line holds its code, CFG name and directory split by bars,
 * and an empty line means the door is not selected. The marks are derived from those lines by
 * InitSelectionMarks, which the tests call before the screen when a door is already selected.
 * Typing an offered number removes a selected door at once, or asks for the two details and adds
 * it. The row clearing and the detail questions are also tested on their own.
 */
#include "screens/door_selection_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/line_input.h"
#include "screens/door_catalogue.h"
#include "settings/setup_state.h"
#include "support/run_fixture.h"
#include "support/screen_text.h"

namespace zelkora {
namespace {

// The mark goes in the cell right after the menu text, whose closing blank separates it from the
// title.
int MarkColumn(const CatalogueDoor& door) {
  return door.Column + static_cast<int>(door.MenuText.size());
}

TEST(DoorSelectionScreen, ClearDetailsRowLeavesColumn80) {
  TextScreen screen;
  screen.ClearScreen();
  // Fills the rows around row 23 as well, so that clearing too much shows up as missing letters.
  for (int row = 1; row <= 24; ++row) {
    screen.MoveCursor(row, 1);
    screen.Print(std::string(80, 'f'));
  }
  // Colours unlike the defaults show that the blanks are written in whatever colours are in force.
  screen.SetColours(14, 1);
  ClearDetailsRow(screen);
  EXPECT_EQ(screen.Row(), 23);
  EXPECT_EQ(screen.Column(), 80);
  // Printing 79 blanks stops short of the last column, so the cursor rests on column 80 with no
  // wrap outstanding and the next print stays on row 23.
  EXPECT_FALSE(screen.WrapPending());
  EXPECT_EQ(ReadableRow(screen, 22), std::string(80, 'f'));
  EXPECT_EQ(ReadableRow(screen, 23), std::string(79, ' ') + "f");
  EXPECT_EQ(CellText(screen, 23, 79), "  14/1");
  EXPECT_EQ(ReadableRow(screen, 24), std::string(80, 'f'));
}

TEST(InitSelectionMarks, MarksExactlyTheDoorsWithALineInEveryMode) {
  for (bool hub : {false, true}) {
    SetupState state;
    state.HubMode = hub;
    state.SettingsLines[7] = "PEBBLPY||\\";
    state.SettingsLines[20] = std::string("x");
    state.SettingsLines[33] = "SLOTS|S.CFG|C:\\S\\";
    state.SettingsLines[6] = "C:\\HUB\\";  // not a door line
    InitSelectionMarks(state);
    for (int door = 1; door <= DoorCount; ++door) {
      // Door 27 is marked even outside hub mode, where the menu does not offer it; the mode
      // affects drawing and answers, not the marks.
      const bool marked = door == 1 || door == 14 || door == 27;
      EXPECT_EQ(state.SelectionMarks[door - 1], marked ? SelectionGlyph : "") << door;
    }
  }
}

TEST(DoorSelectionScreen, DrawsTheCatalogueMarksAndInstructions) {
  for (bool hub : {false, true}) {
    SCOPED_TRACE(hub ? "hub" : "node");
    ScreenRig rig("x\r");
    SetupState state;
    state.HubMode = hub;
    state.SettingsLines[7] = "PEBBLPY|G|C:\\G\\";
    state.SettingsLines[32] = "SUITSW|S|C:\\S\\";
    InitSelectionMarks(state);
    rig.console.Screen.SetColours(15, 0);
    ASSERT_EQ(rig.Run([&] { DoorSelectionScreen(state, rig.console); }), std::nullopt);
    const TextScreen& screen = rig.console.Screen;

    for (const PlacedText& text : DoorScreenTexts) {
      // Row 21 is checked in pieces further down, because the typed answer is echoed there.
      if (text.Row != 21) {
        EXPECT_TRUE(Shows(screen, text));
      }
    }
    EXPECT_TRUE(Shows(screen, 1, 28, BrightWhite, Blue, " VELTRANE DOOR SELECTION "));
    EXPECT_TRUE(Shows(screen, 1, 1, BrightWhite, Black, std::string(27, ' ')));
    EXPECT_TRUE(Shows(screen, 1, 53, BrightWhite, Black, std::string(28, ' ')));
    EXPECT_TRUE(Shows(screen, 18, 26, Yellow, Black, "\xFB = Door Selected For Veltrane"));
    EXPECT_TRUE(Shows(screen, 19, 12, LightMagenta, Black,
                      "To ADD a Door to Veltrane enter its corresponding number!"));
    EXPECT_TRUE(Shows(screen, 20, 10, Yellow, Black,
                      "To REMOVE a Door from Veltrane enter its corresponding number!"));
    EXPECT_TRUE(Shows(screen, 21, 1, Yellow, Black, std::string(23, ' ')));
    EXPECT_TRUE(Shows(screen, 21, 24, LightMagenta, Black, "Enter an X when you have finished "));
    // The prompt is 34 characters long and starts at column 24, so the echo of the answer lands at
    // 24 + 34 = 58.
    EXPECT_TRUE(Shows(screen, 21, 58, BrightWhite, Black, "x"));

    for (const CatalogueDoor& door : DoorCatalogue) {
      SCOPED_TRACE(door.MenuText);
      if (!DoorOffered(door, hub)) {
        // Twenty-five cells from column 45 reach column 69, past the mark columns of the hub-only
        // doors (62, 60 and 56), so a stray mark would be caught too. Door 26 has a settings line
        // here and must still stay hidden outside hub mode.
        EXPECT_EQ(TextAt(screen, door.Row, door.Column, 25), std::string(25, ' '));
        continue;
      }
      EXPECT_TRUE(Shows(screen, door.Row, door.Column, LightCyan, Black, door.MenuText));
      const bool marked = door.Number == 1 || door.Number == 26;
      // An unselected door leaves its mark cell as it was, blank in the 15/0 set before the run; a
      // selected one shows the glyph in 14/0.
      EXPECT_EQ(CellText(screen, door.Row, MarkColumn(door)), marked ? "{0xFB} 14/0" : "  15/0");
    }
    for (int row : {2, 17, 22, 23, 24, 25}) {
      EXPECT_EQ(RowText(screen, row), std::string(80, ' ')) << row;
    }
  }
}

// The answers a pass tests, with what each does to a state where door 2 is selected.
TEST(DoorSelectionScreen, OnlyExactNumbersOfOfferedDoorsToggle) {
  struct {
    const char* name;
    // Each \r ends one answer. Adding a door takes three answers (number, CFG name, directory),
    // removing one takes only the number.
    const char* keys;
    bool hub;
    int changed_line;  // 0: nothing changes
    // Expected text of the changed line, with the details in capitals and a backslash closing the
    // directory; empty when the door was removed.
    std::string after;
  } cases[] = {
      {"zero", "0\rx\r", false, 0, ""},
      {"twenty_eight", "28\rx\r", false, 0, ""},
      {"leading_zero", "01\rx\r", false, 0, ""},
      {"blank_before", " 1\rx\r", false, 0, ""},
      {"blank_after", "1 \rx\r", false, 0, ""},
      {"empty", "\rx\r", false, 0, ""},
      {"x_with_blank_is_no_finish", " x\rx \rX\r", false, 0, ""},
      {"hub_only_outside_hub", "25\r26\r27\rx\r", false, 0, ""},
      {"hub_only_in_hub", "25\ra.cfg\rc:\\a\rx\r", true, 31, "SCRNDRW|A.CFG|C:\\A\\"},
      {"removes_at_once", "2\rX\r", false, 8, ""},
      {"adds", "1\rgame.cfg\rc:\\doors\\game\rx\r", false, 7, "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\"},
      {"remove_then_add_asks_again", "2\r2\rn.cfg\rd:\\\rx\r", false, 8, "LANTERN|N.CFG|D:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra line must still be unread afterwards, which shows that the screen took exactly the
    // answers listed and stopped at the X.
    ScreenRig rig(std::string(c.keys) + "rest\r");
    SetupState state;
    state.HubMode = c.hub;
    state.SettingsLines[8] = "LANTERN|L.CFG|C:\\L\\";
    InitSelectionMarks(state);
    SetupState before = state;
    ASSERT_EQ(rig.Run([&] { DoorSelectionScreen(state, rig.console); }), std::nullopt);
    // Only the expected line is altered in the copy, so comparing all the lines also catches a
    // change to any other door.
    if (c.changed_line != 0) before.SettingsLines[c.changed_line] = c.after;
    EXPECT_EQ(state.SettingsLines, before.SettingsLines);
    EXPECT_EQ(LineInput(rig.console), "rest");
  }
}

TEST(DoorSelectionScreen, AddingShowsTheGlyphAndRemovingPrintsABlank) {
  ScreenRig rig("1\rgame.cfg\rc:\\doors\\game\r2\rx\r");
  SetupState state;
  state.SettingsLines[8] = "LANTERN|L.CFG|C:\\L\\";
  InitSelectionMarks(state);
  rig.console.Screen.SetColours(15, 0);
  ASSERT_EQ(rig.Run([&] { DoorSelectionScreen(state, rig.console); }), std::nullopt);
  const TextScreen& screen = rig.console.Screen;
  EXPECT_EQ(state.SettingsLines[7], "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\");
  EXPECT_EQ(state.SettingsLines[8], "");
  EXPECT_EQ(state.SelectionMarks[0], SelectionGlyph);
  // A removed door gets a mark of its own instead of an empty one, because an empty mark would
  // print nothing and leave the old glyph on the screen.
  EXPECT_EQ(state.SelectionMarks[1], RemovedMark);
  EXPECT_EQ(CellText(screen, 3, 34), "{0xFB} 14/0");
  EXPECT_EQ(CellText(screen, 4, 29), "  14/0");  // the blank mark over the old glyph
  // The toggle cleared row 23 behind the details.
  EXPECT_TRUE(Shows(screen, 23, 1, BrightWhite, Black, std::string(79, ' ')));
}

TEST(DoorSelectionScreen, AtEndsTheRunOnABlackScreen) {
  ScreenRig rig("1\rg\rd\r@\r");
  SetupState state;
  rig.console.Screen.SetColours(15, 0);
  // The @ is typed at the menu after door 1 has been added. It ends the run with status 0, whereas
  // finishing with X returns to the caller and gives no status.
  EXPECT_EQ(rig.Run([&] { DoorSelectionScreen(state, rig.console); }), 0);
  EXPECT_TRUE(BlankAndBlack(rig.console.Screen));
  EXPECT_EQ(rig.console.Screen.Foreground(), BrightWhite);
}

TEST(AskDoorDetails, AsksBothQuestionsOnRow23) {
  ScreenRig rig("game.cfg\rc:\\doors\\game\r");
  DoorDetails details;
  ASSERT_EQ(rig.Run([&] { details = AskDoorDetails(rig.console); }), std::nullopt);
  EXPECT_EQ(details.CfgFileName, "GAME.CFG");
  EXPECT_EQ(details.DoorDirectory, "C:\\DOORS\\GAME\\");
  const TextScreen& screen = rig.console.Screen;
  // The first question was cleared; the second stays until the toggle clears it.
  EXPECT_TRUE(Shows(screen, 23, 1, LightCyan, Black,
                    "Enter the FULL Drive:\\path to the Door directory: "));
  // The echo keeps the letters as typed, while the stored directory is in capitals and has gained
  // a closing backslash.
  EXPECT_TRUE(Shows(screen, 23, 51, BrightWhite, Black, "c:\\doors\\game"));
  // The question takes columns 1 to 50 and the 13 typed characters 51 to 63. The check ends at 79
  // because clearing the row does not touch column 80.
  EXPECT_TRUE(Shows(screen, 23, 64, BrightWhite, Black, std::string(16, ' ')));
}

// Both answers are put in capitals, but only the directory loses its trailing blanks and gains a
// backslash if it does not end in one. So "c:\doors\" followed by two blanks gets no second
// backslash, and an empty or all-blank directory becomes a lone backslash.
TEST(AskDoorDetails, StoresTheAnswersByTheirRules) {
  struct {
    const char* name;
    const char* keys;
    std::string cfg;
    std::string directory;
    // One bell is expected for each refused answer. The same question is then asked again, so an
    // accepted CFG name survives a refused directory.
    int bells;
  } cases[] = {
      {"empty_cfg_and_directory", "\r\r", "", "\\", 0},
      {"blanks_only_directory", "\r   \r", "", "\\", 0},
      {"cfg_not_trimmed", "  a.cfg \rc:\\d\r", "  A.CFG ", "C:\\D\\", 0},
      {"directory_trimmed_once", "x\rc:\\doors\\  \r", "X", "C:\\DOORS\\", 0},
      {"leading_blanks_stay", "x\r  c:\\d\r", "X", "  C:\\D\\", 0},
      {"at_is_just_an_answer", "@\r@\r", "@", "@\\", 0},
      {"quotes_are_not_at_a_line_start", "\"a\r\"d\r", "\"A", "\"D\\", 0},
      {"cfg_comma_asked_again", "a,b\rok\rc:\\d\r", "OK", "C:\\D\\", 1},
      {"cfg_ctrl_z_asked_again", "a\x1a\rok\rc:\\d\r", "OK", "C:\\D\\", 1},
      {"cfg_quote_and_cr_glyph_asked_again", "\"\xe2\x99\xaa\rok\rc:\\d\r", "OK", "C:\\D\\", 1},
      {"directory_comma_asked_again", "ok\rc:\\d,x\rc:\\d\r", "OK", "C:\\D\\", 1},
      {"directory_ctrl_z_asked_again", "ok\r\x1a\r\r", "OK", "\\", 1},
      // A bar would split the door's line into more fields.
      {"cfg_bar_asked_again", "a|b\rok\rc:\\d\r", "OK", "C:\\D\\", 1},
      {"directory_bar_asked_again", "ok\rc:\\a|b\rc:\\d\r", "OK", "C:\\D\\", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig(std::string(c.keys) + "rest\r");
    DoorDetails details;
    ASSERT_EQ(rig.Run([&] { details = AskDoorDetails(rig.console); }), std::nullopt);
    EXPECT_EQ(details.CfgFileName, c.cfg);
    EXPECT_EQ(details.DoorDirectory, c.directory);
    EXPECT_EQ(rig.Bells(), c.bells);
    // A retry that read too many or too few lines would show up here.
    EXPECT_EQ(LineInput(rig.console), "rest");
  }
}

}  // namespace
}  // namespace zelkora
