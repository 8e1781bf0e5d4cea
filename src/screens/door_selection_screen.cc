#include "screens/door_selection_screen.h"

#include "cells/colours.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/program_end.h"
#include "screens/door_catalogue.h"
#include "settings/answer_rules.h"
#include "settings/setup_state.h"

namespace zelkora {

namespace {

// The glyph and " = Door Selected For Veltrane" make one 30-character text.
constexpr PlacedText DoorScreenTable[] = {
    {.Row = 1, .Col = Centred, .Fg = BrightWhite, .Bg = Blue, .Text = " VELTRANE DOOR SELECTION "},
    {.Row = 18,
     .Col = Centred,
     .Fg = Yellow,
     .Bg = Black,
     .Text = "\xFB = Door Selected For Veltrane"},
    {.Row = 19,
     .Col = Centred,
     .Fg = LightMagenta,
     .Bg = Black,
     .Text = "To ADD a Door to Veltrane enter its corresponding number!"},
    {.Row = 20,
     .Col = Centred,
     .Fg = Yellow,
     .Bg = Black,
     .Text = "To REMOVE a Door from Veltrane enter its corresponding number!"},
    // WipedColumns blanks in the colours of row 20 wipe the previous answer first.
    {.Row = 21,
     .Col = 1,
     .Fg = Yellow,
     .Bg = Black,
     .Text = "                                                                               ",
     .EndLine = true},
    {.Row = 21,
     .Col = Centred,
     .Fg = LightMagenta,
     .Bg = Black,
     .Text = "Enter an X when you have finished "},
};
static_assert(DoorScreenTable[4].Text.size() == WipedColumns);

// A door's mark, to read (const state) or to set.
template <typename State>
auto& MarkOf(State& state, const CatalogueDoor& door) {
  return state.SelectionMarks[door.Number - 1];
}

void DrawDoors(const SetupState& state, TextScreen& screen) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (!DoorOffered(door, state.HubMode)) continue;
    screen.SetColours(LightCyan, Black);
    screen.MoveCursor(door.Row, door.Column);
    screen.Print(door.MenuText);
    screen.SetColours(Yellow, Black);
    screen.PrintLine(MarkOf(state, door));
  }
}

void ToggleDoor(SetupState& state, Console& console, const CatalogueDoor& door) {
  std::string& line = state.SettingsLines[door.SettingsLine()];
  if (!line.empty()) {
    line.clear();
    MarkOf(state, door) = std::string(RemovedMark);
    return;
  }
  const DoorDetails details = AskDoorDetails(console);
  line = DoorLine(door, details.CfgFileName, details.DoorDirectory);
  MarkOf(state, door) = std::string(SelectionGlyph);
  ClearDetailsRow(console.Screen);
}

// One detail question on DetailsRow, asked again on a cleared row while the answer is refused.
std::string AskDetail(Console& console, std::string_view question,
                      bool (*refused)(std::string_view)) {
  TextScreen& screen = console.Screen;
  for (;;) {
    screen.SetColours(LightCyan, Black);
    screen.MoveCursor(DetailsRow, 1);
    screen.Print(question);
    screen.SetColours(BrightWhite, Black);
    std::string answer = UpperCase(LineInput(console));
    if (!refused(answer)) return answer;
    screen.Beep();
    ClearDetailsRow(screen);
  }
}

}  // namespace

const std::span<const PlacedText> DoorScreenTexts = DoorScreenTable;

void InitSelectionMarks(SetupState& state) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (!state.SettingsLines[door.SettingsLine()].empty())
      MarkOf(state, door) = std::string(SelectionGlyph);
  }
}

void DoorSelectionScreen(SetupState& state, Console& console) {
  TextScreen& screen = console.Screen;
  screen.ClearScreen();
  for (;;) {
    DrawText(screen, DoorScreenTexts.front());
    DrawDoors(state, screen);
    for (const PlacedText& text : DoorScreenTexts.subspan(1)) DrawText(screen, text);
    screen.SetColours(BrightWhite, Black);
    const std::string answer = UpperCase(LineInput(console));
    if (answer == FinishAnswer) return;
    if (answer == AbortAnswer) {
      screen.ClearScreen();
      EndProgram(console);
    }
    const CatalogueDoor* door = FindDoor(answer);
    if (door != nullptr && DoorOffered(*door, state.HubMode)) ToggleDoor(state, console, *door);
  }
}

bool DetailRefused(std::string_view answer) {
  // A bar would split the door's line into more fields than CODE|CFG|DIRECTORY.
  return BreaksValue(answer) || answer.find(DoorFieldSeparator) != std::string_view::npos;
}

DoorDetails StoredDetails(std::string_view cfg_file_answer, std::string_view directory_answer) {
  return DoorDetails{std::string(cfg_file_answer), DirectoryText(directory_answer)};
}

DoorDetails AskDoorDetails(Console& console) {
  const std::string cfg_file = AskDetail(console, CfgFileQuestion, DetailRefused);
  ClearDetailsRow(console.Screen);
  return StoredDetails(cfg_file, AskDetail(console, DoorDirectoryQuestion, DetailRefused));
}

void ClearDetailsRow(TextScreen& screen) {
  screen.MoveCursor(DetailsRow, 1);
  screen.Print(Blanks(WipedColumns));
}

bool AnyDoorSelected(const SetupState& state) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (!state.SettingsLines[door.SettingsLine()].empty()) return true;
  }
  return false;
}

}  // namespace zelkora
