/*
 * Feeds scripted keys to the settings prompts and checks what they draw, what they store in
 * SettingsLines and how they end. A ScreenRig is built from the key string, and its console is
 * handed to the frame, to a single prompt or to PromptCycle together with a new SetupState. Its
 * Run gives nullopt when the call returned and 0 when an answer of @ ended the run. Keys left over
 * after a cycle are read back with LineInput, which shows how many answers the cycle consumed.
 */
#include "screens/settings_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/line_input.h"
#include "settings/setup_state.h"
#include "settings/version.h"
#include "support/run_fixture.h"
#include "support/screen_text.h"

namespace zelkora {
namespace {

TEST(SettingsScreen, ClearPromptAreaLeavesColumn80) {
  TextScreen screen;
  screen.ClearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.MoveCursor(row, 1);
    screen.Print(std::string(80, 'f'));
  }
  // Set after the fill, so colour as well as text tells a cleared cell from an untouched one: a
  // blank in 11/0 against an 'f' still in 7/0.
  screen.SetColours(11, 0);
  ClearPromptArea(screen);
  EXPECT_EQ(screen.Row(), 20);
  // Column 80 is the first cell the clear leaves alone. Stopping on it with no wrap pending keeps
  // the next character on row 20.
  EXPECT_EQ(screen.Column(), 80);
  EXPECT_FALSE(screen.WrapPending());
  // Rows 2 and 21 border the area, so an off-by-one in the clear would show in one of them.
  EXPECT_EQ(ReadableRow(screen, 2), std::string(80, 'f'));
  for (int row = 3; row <= 20; ++row) {
    EXPECT_EQ(ReadableRow(screen, row), std::string(79, ' ') + "f") << "row " << row;
    // The first blank is the cell's own character, the second separates it from the colours.
    EXPECT_EQ(CellText(screen, row, 1), "  11/0");
    EXPECT_EQ(CellText(screen, row, 80), "f 7/0");
  }
  EXPECT_EQ(ReadableRow(screen, 21), std::string(80, 'f'));
}

TEST(SettingsFrame, DrawsTheBlueBarTitleAndHintRows) {
  ScreenRig rig("");
  SetupState state;
  // The same yellow on black is expected in the margins beside the two hint bars on rows 21 and
  // 22.
  rig.console.Screen.SetColours(14, 0);
  SettingsFrame(state, rig.console);
  const TextScreen& screen = rig.console.Screen;

  // The bar fills the row exactly: 18 blanks, 44 characters of title from column 19 to 62, then 18
  // blanks from column 63.
  EXPECT_TRUE(Shows(screen, 1, 1, BrightWhite, Blue, std::string(18, ' ')));
  EXPECT_TRUE(
      Shows(screen, 1, 19, BrightWhite, Blue, "CREATE or CHANGE the VELTRANE.INI FILE  v4.2"));
  EXPECT_TRUE(Shows(screen, 1, 63, BrightWhite, Blue, std::string(18, ' ')));
  for (const PlacedText& text : HintTexts) EXPECT_TRUE(Shows(screen, text));
  EXPECT_TRUE(
      Shows(screen, 21, 14, Yellow, Blue, "        Press ENTER to keep an existing entry        "));
  EXPECT_TRUE(Shows(screen, 22, 14, BrightWhite, Blue,
                    "           ENTER AN @ TO ABORT THE PROCESS           "));
  // The bars are 53 characters wide, columns 14 to 66, which leaves 13 cells on the left and 14 on
  // the right.
  for (int row : {21, 22}) {
    EXPECT_TRUE(Shows(screen, row, 1, Yellow, Black, std::string(13, ' ')));
    EXPECT_TRUE(Shows(screen, row, 67, Yellow, Black, std::string(14, ' ')));
  }
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(RowText(screen, row), std::string(80, ' '));
}

// The bar's title is centred in 44 characters; the version's patch part, shown by --version,
// must never reach it.
TEST(SettingsFrame, TitleIsFortyFourCharactersWithTheProjectVersion) {
  SetupState state;
  EXPECT_EQ(SettingsTitle.size() + state.VersionText.size(), 44u);
  // Drops the leading letter and adds a dot before testing for a prefix: v4.2 becomes "4.2.",
  // which a version starting with 4.20 would not match.
  EXPECT_EQ(std::string(Version).rfind(state.VersionText.substr(1) + ".", 0), 0u)
      << Version << " does not start with " << state.VersionText;
}

struct PromptLayout {
  const char* name;
  SettingsPrompt prompt;
  // An index into SettingsLines, not a screen row.
  int line;
  const char* first_row;
  const char* second_row;  // null: the answer follows on row 5
  int answer_row;
  // One past the end of the question's last row: the node ID question has 32 characters, so its
  // answer starts in column 33.
  int answer_column;
};

const PromptLayout Layouts[] = {
    {"node_id", NodeIdPrompt, 1, "Enter Your 3-digit Veltrane ID: ", nullptr, 5, 33},
    {"inbound", InboundDirPrompt, 3,
     "Enter the Drive:\\Path of the directory that will contain all incoming",
     "Veltrane files, (Example:  c:\\veltin): ", 6, 40},
    {"outbound", OutboundDirPrompt, 4,
     "Enter the Drive:\\Path of the directory that will contain all outgoing",
     "Veltrane files. (Example:  c:\\veltout): ", 6, 41},
    {"log", LogDirPrompt, 5, "Enter the Drive:\\Path of the directory that will contain the ",
     "VELTRANE.LOG file. (Example:  c:\\utility): ", 6, 44},
};

TEST(SettingsPrompt, ShowsTheExistingEntryAndTheQuestionAndEchoesTheAnswer) {
  for (const PromptLayout& layout : Layouts) {
    SCOPED_TRACE(layout.name);
    ScreenRig rig("abc\r");
    SetupState state;
    state.SettingsLines[layout.line] = "OLD VALUE";
    // The prompt runs by itself because PromptCycle clears rows 3 to 20 after a pass, which would
    // wipe the text checked here.
    ASSERT_EQ(rig.Run([&] { layout.prompt(state, rig.console); }), std::nullopt);
    const TextScreen& screen = rig.console.Screen;
    EXPECT_TRUE(Shows(screen, 3, 1, LightGreen, Black, "Existing INI Entry: "));
    EXPECT_TRUE(Shows(screen, 3, 21, BrightWhite, Black, "OLD VALUE"));
    EXPECT_TRUE(Shows(screen, 5, 1, LightCyan, Black, layout.first_row));
    if (layout.second_row) {
      EXPECT_TRUE(Shows(screen, 6, 1, LightCyan, Black, layout.second_row));
    }
    // The echo stays as typed; upper case appears only in the stored value.
    EXPECT_TRUE(Shows(screen, layout.answer_row, layout.answer_column, BrightWhite, Black, "abc"));
  }
}

struct AnswerCase {
  const char* name;
  const char* keys;
  std::string before;
  std::string after;
};

// For accepted answers only, since it expects no bell. An empty answer on an empty line also
// belongs here: it repeats the question silently.
void ExpectAnswers(SettingsPrompt prompt, int line, std::initializer_list<AnswerCase> cases) {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig(c.keys);
    SetupState state;
    state.SettingsLines[line] = c.before;
    ASSERT_EQ(rig.Run([&] { PromptCycle(state, rig.console, prompt); }), std::nullopt);
    EXPECT_EQ(state.SettingsLines[line], c.after);
    // Only its own line changes.
    for (int other = 1; other <= SettingsLineCount; ++other) {
      if (other != line) {
        EXPECT_EQ(state.SettingsLines[other], "") << other;
      }
    }
    EXPECT_EQ(rig.Bells(), 0);
  }
}

// Neither length nor digits are enforced, and blanks are kept. Enter leaves the old value whole,
// without a new VELT in front. Only a lone @ aborts, so "@ " is stored as "VELT@ ".
TEST(PromptCycle, NodeIdStoresVeltAndTheUpperCasedAnswerAsTyped) {
  ExpectAnswers(NodeIdPrompt, 1,
                {
                    {"three_digits", "123\r", "", "VELT123"},
                    {"two_digits", "12\r", "", "VELT12"},
                    {"four_digits", "1234\r", "", "VELT1234"},
                    {"letters", "abc\r", "", "VELTABC"},
                    {"blanks_kept", " 7 \r", "", "VELT 7 "},
                    {"blanks_only", "   \r", "", "VELT   "},
                    {"enter_keeps", "\r", "VELT123", "VELT123"},
                    {"hub_value_kept", "\r", "VELTRANE.ALL", "VELTRANE.ALL"},
                    {"empty_asks_again", "\r\r456\r", "", "VELT456"},
                    {"at_and_blank_is_an_answer", "@ \r", "", "VELT@ "},
                    {"a_quote_is_harmless_after_velt", "\"9\r", "", "VELT\"9"},
                });
}

// Trailing blanks go before the backslash is added, so an answer of blanks becomes a single
// backslash. The abort is decided on the untrimmed answer: "@ " does not end the run but is stored
// as "@\".
TEST(PromptCycle, DirectoriesAreUpperCasedTrimmedAndEndInABackslash) {
  const std::pair<SettingsPrompt, int> prompts[] = {
      {InboundDirPrompt, 3}, {OutboundDirPrompt, 4}, {LogDirPrompt, 5}};
  for (auto [prompt, line] : prompts) {
    SCOPED_TRACE(line);
    ExpectAnswers(prompt, line,
                  {
                      {"plain", "c:\\veltin\r", "", "C:\\VELTIN\\"},
                      {"backslash_kept_single", "c:\\veltin\\\r", "", "C:\\VELTIN\\"},
                      {"trailing_blanks_go", "c:\\veltin   \r", "", "C:\\VELTIN\\"},
                      {"leading_blanks_stay", "  c:\\x\r", "", "  C:\\X\\"},
                      {"blanks_only", "   \r", "", "\\"},
                      {"at_and_blank", "@ \r", "", "@\\"},
                      {"inner_quote_stays", "c:\\a\"b\r", "", "C:\\A\"B\\"},
                      {"enter_keeps", "\r", "C:\\OLD\\", "C:\\OLD\\"},
                      {"empty_asks_again", "\r\rd:\\in\r", "", "D:\\IN\\"},
                  });
  }
}

TEST(PromptCycle, EnterOnAValueReturnsAfterOnePass) {
  ScreenRig rig("\rnext\r");
  SetupState state;
  state.SettingsLines[1] = "VELT123";
  PromptCycle(state, rig.console, NodeIdPrompt);
  // Getting "next" shows that the cycle used up just the first Enter. The clear left the cursor on
  // row 20, column 80, so any echo of this read starts outside the columns checked below.
  EXPECT_EQ(LineInput(rig.console), "next");
  // The pass is followed by the clear of rows 3 to 20, columns 1 to 79.
  for (int row = 3; row <= 20; ++row) {
    EXPECT_EQ(TextAt(rig.console.Screen, row, 1, 79), std::string(79, ' ')) << row;
  }
}

// A refused answer rings once, stores nothing and asks the same question again, also
// when the line already holds a value.
TEST(PromptCycle, RefusesAnswersThatWouldNotReadBack) {
  // Each key string holds one refused answer, then either a good one or a bare Enter that keeps
  // the old value. A leading quote is refused for directories, even after blanks, but not for the
  // node ID, where VELT comes before it.
  struct {
    const char* name;
    SettingsPrompt prompt;
    int line;
    const char* keys;
    std::string before;
    std::string after;
  } cases[] = {
      {"id_comma", NodeIdPrompt, 1, "1,2\r123\r", "", "VELT123"},
      {"id_ctrl_z", NodeIdPrompt, 1, "12\x1a\r123\r", "", "VELT123"},
      // Codes 10 and 13 typed as their glyphs; beside a quote no writing could keep them.
      {"id_quote_and_lf_glyph", NodeIdPrompt, 1, "\"\xe2\x97\x99\r123\r", "", "VELT123"},
      {"dir_quote_and_cr_glyph", OutboundDirPrompt, 4, "c:\\\"\xe2\x99\xaa\rc:\\out\r", "",
       "C:\\OUT\\"},
      {"id_comma_over_a_value", NodeIdPrompt, 1, "1,2\r\r", "VELT999", "VELT999"},
      {"dir_comma", InboundDirPrompt, 3, "c:\\a,b\rc:\\in\r", "", "C:\\IN\\"},
      {"dir_ctrl_z", OutboundDirPrompt, 4, "c:\\a\x1a\rc:\\out\r", "", "C:\\OUT\\"},
      {"dir_leading_quote", LogDirPrompt, 5, "\"c:\\x\rc:\\log\r", "", "C:\\LOG\\"},
      {"dir_quote_after_blanks", InboundDirPrompt, 3, "  \"c:\\x\r\r", "C:\\IN\\", "C:\\IN\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra line marks where reading stopped. With "1,2", "123" and "rest", accepting the
    // first answer would leave "123" for the final read, and a third pass would swallow "rest".
    ScreenRig rig(std::string(c.keys) + "rest\r");
    SetupState state;
    state.SettingsLines[c.line] = c.before;
    ASSERT_EQ(rig.Run([&] { PromptCycle(state, rig.console, c.prompt); }), std::nullopt);
    EXPECT_EQ(state.SettingsLines[c.line], c.after);
    EXPECT_EQ(rig.Bells(), 1);
    // Exactly two passes read answers.
    EXPECT_EQ(LineInput(rig.console), "rest");
  }
}

TEST(PromptCycle, AtEndsTheRunOnABlackScreen) {
  for (const PromptLayout& layout : Layouts) {
    SCOPED_TRACE(layout.name);
    ScreenRig rig("@\r");
    SetupState state;
    state.SettingsLines[layout.line] = "KEPT";
    // Puts the blue bars on the screen first, so the blank black screen below proves that aborting
    // clears more than the prompt rows.
    SettingsFrame(state, rig.console);
    // An abort is a normal end with status 0, unlike the nullopt of a cycle that returns.
    EXPECT_EQ(rig.Run([&] { PromptCycle(state, rig.console, layout.prompt); }), 0);
    EXPECT_TRUE(BlankAndBlack(rig.console.Screen));
    EXPECT_EQ(rig.console.Screen.Foreground(), BrightWhite);
    EXPECT_EQ(state.SettingsLines[layout.line], "KEPT");
  }
}

}  // namespace
}  // namespace zelkora
