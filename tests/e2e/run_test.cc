// Whole runs of the built program on a terminal emulator, screen by screen: the cells and
// colours at the points where an answer is read, VELTRANE.INI byte for byte afterwards,
// and the early ends that must leave the file as it was.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/pty_harness.h"
#include "screens/completion_screen.h"
#include "screens/door_catalogue.h"
#include "screens/door_selection_screen.h"
#include "screens/instruction_screen.h"
#include "screens/settings_screen.h"
#include "settings/settings_file.h"
#include "support/run_fixture.h"

namespace zelkora {
namespace {

// The terminal's index of a PC palette colour: PC bits are blue, green, red; the
// terminal's red, green, blue.
int TerminalColour(int pc) {
  return (pc & 0b1010) | ((pc & 1) << 2) | ((pc >> 2) & 1);
}

testing::AssertionResult ShowsAt(const PtyHarness& h, int row, int column, int fg, int bg,
                                 std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int offset = column - 1 + static_cast<int>(i);
    const int r = row + offset / 80;
    const int c = offset % 80 + 1;
    const PtyCell cell = h.Cell(r, c);
    // A blank's foreground cannot be seen, and the renderer does not send it.
    if (cell.Code != static_cast<std::uint8_t>(text[i]) ||
        (text[i] != ' ' && cell.Fg != TerminalColour(fg)) || cell.Bg != TerminalColour(bg)) {
      return testing::AssertionFailure()
             << "row " << r << " column " << c << " shows " << cell.Describe() << ", expected '"
             << text[i] << "' " << fg << "/" << bg << "\n"
             << h.ScreenDump();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult Shows(const PtyHarness& h, const PlacedText& text) {
  const int column =
      text.Col == Centred ? 41 - (static_cast<int>(text.Text.size()) + 1) / 2 : text.Col;
  return ShowsAt(h, text.Row, column, text.Fg, text.Bg, text.Text);
}

testing::AssertionResult BlankScreen(const PtyHarness& h) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const PtyCell cell = h.Cell(row, column);
      if (cell.Code != ' ' || cell.Bg != 0) {
        return testing::AssertionFailure()
               << "row " << row << " column " << column << " shows " << cell.Describe() << "\n"
               << h.ScreenDump();
      }
    }
  }
  return testing::AssertionSuccess();
}

class RunTest : public testing::Test {
 protected:
  // Waits until an answer is being read with the cursor at row, column.
  void Ready(int row, int column) {
    ASSERT_TRUE(h.WaitUntil([&] {
      return h.CursorVisible() && h.CursorPos() == std::pair{row, column};
    })) << "no answer read at row "
        << row << " column " << column << "\n"
        << h.ScreenDump();
  }
  void Answer(int row, int column, std::string_view keys) {
    Ready(row, column);
    h.Type(keys);
  }
  // The completion screen's wait counts only keys pressed after it began: press once the
  // program waits in poll. Pressed again while a slow exit was under way, a key would be
  // echoed by the restored terminal onto the screen the test looks at.
  std::optional<int> PressKeyToEnd() {
    EXPECT_TRUE(h.WaitForText(1, 25, " VELTRANE.INI Created/Updated! ")) << h.ScreenDump();
    EXPECT_TRUE(h.WaitPolling()) << h.ScreenDump();
    h.Type(" ");
    return h.WaitForExit();
  }
  // The settings answers when every existing entry is kept, and the door screen's.
  void KeepSettings(bool hub) {
    Answer(21, 73, "\r");
    if (!hub) Answer(5, 33, "\r");
    Answer(6, 40, "\r");
    Answer(6, 41, "\r");
    Answer(6, 44, "\r");
  }
  void AddDoor(int number, std::string_view cfg, std::string_view directory) {
    Answer(21, 58, std::to_string(number) + "\r");
    Answer(23, 26, std::string(cfg) + "\r");
    Answer(23, 51, std::string(directory) + "\r");
  }
  // Waits for a door's mark cell to show `code` after a toggle, on the next pass.
  void WaitForMark(int number, int code) {
    const CatalogueDoor& door = DoorCatalogue[number - 1];
    const int column = door.Column + static_cast<int>(door.MenuText.size());
    ASSERT_TRUE(h.WaitUntil([&] {
      return h.Cell(door.Row, column).Code == code && h.CursorVisible() &&
             h.CursorPos() == std::pair{21, 58};
    })) << "door "
        << number << "\n"
        << h.ScreenDump();
  }

  PtyHarness h;
};

TEST_F(RunTest, TypicalFirstRunScreenByScreen) {
  h.Start();

  // Instruction screen.
  Ready(21, 73);
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(h.Cell(1, column).Bg, TerminalColour(Blue)) << column;
  }
  for (const PlacedText& text : InstructionTexts) EXPECT_TRUE(Shows(h, text));
  EXPECT_TRUE(ShowsAt(h, 3, 1, BrightWhite, Black, "This program is used to create or modify"));
  h.Type("\r");

  // Settings screen, node ID.
  Ready(5, 33);
  EXPECT_TRUE(ShowsAt(h, 1, 1, BrightWhite, Blue, std::string(18, ' ')));
  EXPECT_TRUE(ShowsAt(h, 1, 19, BrightWhite, Blue, "CREATE or CHANGE the VELTRANE.INI FILE  v4.2"));
  EXPECT_TRUE(ShowsAt(h, 1, 63, BrightWhite, Blue, std::string(18, ' ')));
  for (const PlacedText& text : HintTexts) EXPECT_TRUE(Shows(h, text));
  EXPECT_TRUE(ShowsAt(h, 21, 13, Yellow, Black, " "));  // cleared in the question's yellow
  EXPECT_TRUE(ShowsAt(h, 3, 1, LightGreen, Black, "Existing INI Entry: "));
  EXPECT_TRUE(ShowsAt(h, 5, 1, LightCyan, Black, "Enter Your 3-digit Veltrane ID: "));
  h.Type("123");
  ASSERT_TRUE(h.WaitForText(5, 33, "123")) << h.ScreenDump();
  EXPECT_TRUE(ShowsAt(h, 5, 33, BrightWhite, Black, "123"));
  h.Type("\r");

  // The directories: the area was cleared, the hint rows stay.
  Ready(6, 40);
  EXPECT_TRUE(ShowsAt(h, 3, 1, LightGreen, Black, "Existing INI Entry: "));
  EXPECT_EQ(h.RowText(3).substr(20), std::string(60, ' '));
  EXPECT_TRUE(ShowsAt(h, 5, 1, LightCyan, Black, InboundDirQuestion.FirstRow));
  EXPECT_TRUE(ShowsAt(h, 6, 1, LightCyan, Black, InboundDirQuestion.SecondRow));
  for (const PlacedText& text : HintTexts) EXPECT_TRUE(Shows(h, text));
  h.Type("c:\\veltin\r");
  Ready(6, 41);
  EXPECT_TRUE(ShowsAt(h, 6, 1, LightCyan, Black, OutboundDirQuestion.SecondRow));
  h.Type("c:\\veltout\r");
  Ready(6, 44);
  EXPECT_TRUE(ShowsAt(h, 5, 1, LightCyan, Black, LogDirQuestion.FirstRow));
  EXPECT_TRUE(ShowsAt(h, 6, 1, LightCyan, Black, LogDirQuestion.SecondRow));
  h.Type("c:\\utility\r");

  // Door selection screen.
  Ready(21, 58);
  for (const PlacedText& text : DoorScreenTexts) {
    if (text.Row != 21) {
      EXPECT_TRUE(Shows(h, text));
    }
  }
  EXPECT_TRUE(ShowsAt(h, 1, 27, BrightWhite, Black, " "));
  EXPECT_TRUE(ShowsAt(h, 1, 53, BrightWhite, Black, " "));
  EXPECT_TRUE(ShowsAt(h, 21, 24, LightMagenta, Black, "Enter an X when you have finished "));
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (door.HubOnly) {
      EXPECT_EQ(h.RowText(door.Row).substr(44), std::string(36, ' ')) << door.Number;
    } else {
      EXPECT_TRUE(ShowsAt(h, door.Row, door.Column, 11, 0, door.MenuText));
    }
  }
  h.Type("1\r");
  Ready(23, 26);
  EXPECT_TRUE(ShowsAt(h, 23, 1, LightCyan, Black, "Enter the CFG file name: "));
  h.Type("game.cfg\r");
  Ready(23, 51);
  EXPECT_TRUE(
      ShowsAt(h, 23, 1, LightCyan, Black, "Enter the FULL Drive:\\path to the Door directory: "));
  EXPECT_EQ(h.RowText(23).substr(50), std::string(30, ' '));
  h.Type("c:\\doors\\game\r");
  WaitForMark(1, 0xFB);
  EXPECT_TRUE(ShowsAt(h, 3, 34, Yellow, Black, "\xFB"));
  EXPECT_TRUE(ShowsAt(h, 23, 1, BrightWhite, Black, std::string(79, ' ')));
  EXPECT_TRUE(ShowsAt(h, 21, 58, Yellow, Black, std::string(22, ' ')));  // the old answer wiped
  h.Type("x\r");

  // Completion screen.
  ASSERT_TRUE(h.WaitForText(1, 25, " VELTRANE.INI Created/Updated! ")) << h.ScreenDump();
  for (const PlacedText& text : CompletionTexts) EXPECT_TRUE(Shows(h, text));
  EXPECT_TRUE(ShowsAt(h, 1, 24, BrightWhite, Black, " "));
  EXPECT_TRUE(ShowsAt(h, 1, 56, BrightWhite, Black, " "));
  EXPECT_EQ(h.IniFile(), IniBytes(TypicalRunLines()));  // written before the screen

  EXPECT_EQ(PressKeyToEnd(), 0);
  EXPECT_TRUE(BlankScreen(h));
  EXPECT_EQ(h.CursorPos(), (std::pair{1, 1}));
  EXPECT_EQ(h.IniFile(), IniBytes(TypicalRunLines()));
}

TEST_F(RunTest, HubRunSkipsTheIdAndOffersTheHubDoors) {
  h.Start({"c:\\hub"});
  Answer(21, 73, "\r");
  Ready(6, 40);  // the inbound directory comes first
  EXPECT_EQ(h.RowText(5).substr(0, 16), "Enter the Drive:");
  h.Type("c:\\in\r");
  Answer(6, 41, "c:\\out\r");
  Answer(6, 44, "c:\\log\r");
  Ready(21, 58);
  for (const CatalogueDoor& door : DoorCatalogue) {
    EXPECT_TRUE(ShowsAt(h, door.Row, door.Column, 11, 0, door.MenuText));
  }
  AddDoor(27, "slots.cfg", "c:\\slots");
  WaitForMark(27, 0xFB);
  h.Type("x\r");
  EXPECT_EQ(PressKeyToEnd(), 0);
  SettingsImage expected = HubRunLines();
  expected[33] = "SLOTS|SLOTS.CFG|C:\\SLOTS\\";
  EXPECT_EQ(h.IniFile(), IniBytes(expected));
}

// Under a UTF-8 locale (the harness's) the tail is read as typed keys are: é is code 0x82
// on line 6, as typed at a prompt, and counts as one character.
TEST_F(RunTest, ATailBeyondAsciiIsCountedAndStoredInCodePage437) {
  {
    PtyHarness node;
    node.Start({"\xC3\xA9\xC3\xA9"});  // 2 characters in 4 bytes: no hub
    ASSERT_TRUE(node.WaitUntil([&] { return node.CursorPos() == std::pair{21, 73}; }));
    node.Type("\r");
    ASSERT_TRUE(node.WaitUntil([&] {
      return node.CursorPos() == std::pair{5, 33};
    })) << "the node ID is asked\n"
        << node.ScreenDump();
    node.Type("@\r");
    EXPECT_EQ(node.WaitForExit(), 0);
  }
  h.Start({"c:\\h\xC3\xA9"});
  Answer(21, 73, "\r");
  Answer(6, 40, "c:\\in\r");
  Answer(6, 41, "c:\\out\r");
  Answer(6, 44, "c:\\log\r");
  AddDoor(27, "slots.cfg", "c:\\slots");
  WaitForMark(27, 0xFB);
  h.Type("x\r");
  EXPECT_EQ(PressKeyToEnd(), 0);
  SettingsImage expected = HubRunLines();
  expected[6] = "C:\\H\x82\\";
  expected[33] = "SLOTS|SLOTS.CFG|C:\\SLOTS\\";
  EXPECT_EQ(h.IniFile(), IniBytes(expected));
}

TEST_F(RunTest, SecondRunKeepsEntriesAndChangesTheDoors) {
  h.WriteIni(IniBytes(TypicalRunLines()));
  h.Start();
  Answer(21, 73, "\r");
  Ready(5, 33);
  EXPECT_TRUE(ShowsAt(h, 3, 21, BrightWhite, Black, "VELT123"));
  h.Type("\r");
  Ready(6, 40);
  EXPECT_TRUE(ShowsAt(h, 3, 21, BrightWhite, Black, "C:\\VELTIN\\"));
  h.Type("\r");
  Answer(6, 41, "d:\\new out\r");
  Answer(6, 44, "\r");
  Ready(21, 58);
  EXPECT_TRUE(ShowsAt(h, 3, 34, Yellow, Black, "\xFB"));  // door 1, loaded
  h.Type("1\r");
  WaitForMark(1, ' ');
  EXPECT_TRUE(ShowsAt(h, 3, 34, Yellow, Black, " "));
  AddDoor(2, "", "c:\\lantern  ");
  WaitForMark(2, 0xFB);
  AddDoor(24, "lex.cfg", "c:\\lex\\");
  WaitForMark(24, 0xFB);
  h.Type("x\r");
  EXPECT_EQ(PressKeyToEnd(), 0);
  SettingsImage expected = TypicalRunLines();
  expected[4] = "D:\\NEW OUT\\";
  expected[7] = "";
  expected[8] = "LANTERN||C:\\LANTERN\\";
  expected[30] = "LEXICON|LEX.CFG|C:\\LEX\\";
  EXPECT_EQ(h.IniFile(), IniBytes(expected));
}

struct EarlyEnd {
  const char* name;
  // Answers at the points where each is read, as row, column, keys.
  std::vector<std::tuple<int, int, std::string>> steps;
  int fg;  // colours in force when the screen was cleared
};

class EarlyEndRunTest : public RunTest,
                        public testing::WithParamInterface<std::tuple<EarlyEnd, bool>> {};

TEST_P(EarlyEndRunTest, LeavesTheFileAsItWasAndTheScreenBlack) {
  const auto& [end, with_file] = GetParam();
  const std::optional<std::string> before =
      with_file ? std::optional<std::string>(IniBytes(TypicalRunLines())) : std::nullopt;
  if (before) h.WriteIni(*before);
  h.Start();
  for (const auto& [row, column, keys] : end.steps) {
    // Without a file, Enter at a prompt would ask again: give a value instead.
    Answer(row, column, !with_file && keys == "\r" && row != 21 ? "v\r" : keys);
  }
  ASSERT_EQ(h.WaitForExit(), 0) << h.ScreenDump();
  EXPECT_TRUE(BlankScreen(h));
  EXPECT_EQ(h.CursorPos(), (std::pair{1, 1}));
  EXPECT_EQ(h.IniFile(), before);
}

const EarlyEnd EarlyEnds[] = {
    {"NoAtTheQuestion", {{21, 73, "n\r"}}, 14},
    {"AtAtTheNodeId", {{21, 73, "\r"}, {5, 33, "@\r"}}, 15},
    {"AtAtTheInboundDirectory", {{21, 73, "\r"}, {5, 33, "\r"}, {6, 40, "@\r"}}, 15},
    {"AtAtTheOutboundDirectory",
     {{21, 73, "\r"}, {5, 33, "\r"}, {6, 40, "\r"}, {6, 41, "@\r"}},
     15},
    {"AtAtTheLogDirectory",
     {{21, 73, "\r"}, {5, 33, "\r"}, {6, 40, "\r"}, {6, 41, "\r"}, {6, 44, "@\r"}},
     15},
    {"AtOnTheDoorScreenAfterChanges",
     {{21, 73, "\r"},
      {5, 33, "999\r"},
      {6, 40, "e:\\x\r"},
      {6, 41, "\r"},
      {6, 44, "\r"},
      {21, 58, "5\r"},
      {23, 26, "a\r"},
      {23, 51, "b\r"},
      {21, 58, "5\r"},
      {21, 58, "@\r"}},
     15},
};

INSTANTIATE_TEST_SUITE_P(Ends, EarlyEndRunTest,
                         testing::Combine(testing::ValuesIn(EarlyEnds), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "WithFile" : "WithoutFile");
                         });

// A directory that would read back as a quoted value rings once and is asked again.
TEST_F(RunTest, DirectoryWithAQuoteAfterBlanksIsRefused) {
  h.Start();
  Answer(21, 73, "\r");
  Answer(5, 33, "123\r");
  Ready(6, 40);
  const int bells = h.Bells();
  h.Type("  \"c:\\x\r");
  ASSERT_TRUE(h.WaitUntil([&] { return h.Bells() == bells + 1; })) << h.ScreenDump();
  Ready(6, 40);
  EXPECT_EQ(h.RowText(6).substr(39), std::string(41, ' '));  // asked on a cleared area
  EXPECT_EQ(h.RowText(3).substr(20), std::string(60, ' '));  // nothing stored
  h.Type("c:\\veltin\r");
  Answer(6, 41, "c:\\veltout\r");
  Answer(6, 44, "c:\\utility\r");
  AddDoor(1, "game.cfg", "c:\\doors\\game");
  WaitForMark(1, 0xFB);
  h.Type("x\r");
  EXPECT_EQ(PressKeyToEnd(), 0);
  EXPECT_EQ(h.Bells(), bells + 1);
  EXPECT_EQ(h.IniFile(), IniBytes(TypicalRunLines()));
}

// A hand-edited value between quotes that holds a comma is written back between quotes,
// so every later line stays on its own line.
TEST_F(RunTest, QuotedValueWithACommaSurvivesARunThatKeepsEverything) {
  std::string before = IniBytes(TypicalRunLines());
  before.replace(before.find("C:\\VELTIN\\"), 10, "\"C:\\A,B\\\"");
  h.WriteIni(before);
  h.Start();
  Answer(21, 73, "\r");
  Answer(5, 33, "\r");
  Ready(6, 40);
  EXPECT_TRUE(ShowsAt(h, 3, 21, BrightWhite, Black, "C:\\A,B\\"));
  h.Type("\r");
  Answer(6, 41, "\r");
  Answer(6, 44, "\r");
  Answer(21, 58, "x\r");
  EXPECT_EQ(PressKeyToEnd(), 0);
  const std::optional<std::string> after = h.IniFile();
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, before);
  SettingsImage expected = TypicalRunLines();
  expected[3] = "C:\\A,B\\";
  EXPECT_EQ(ReadSettingsValues(*after), std::optional<SettingsImage>(expected));
}

}  // namespace
}  // namespace zelkora
