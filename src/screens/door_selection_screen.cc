/*
 * Runs the door menu: each answer finishes, abandons, or toggles one catalogue door, and the menu
 * is asked again after a toggle or an unknown answer. A door's settings line is the real record of
 * its selection, and its mark merely mirrors that line for the display. Drawing and typing go
 * through a Presentation, so the same loop serves the console overloads, which wrap the console in
 * a CellPresentation. InitSelectionMarks must run before the first pass for doors already in the
 * settings to show their glyph.
 */
#include "screens/door_selection_screen.h"

#include "cells/colours.h"
#include "screens/cell_presentation.h"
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
// Index 4 is the wiping row, so a text inserted before it or a changed blank count stops the build
// here.
static_assert(DoorScreenTable[4].Text.size() == WipedColumns);

std::string& MarkOf(SetupState& state, const CatalogueDoor& door) {
  return state.SelectionMarks[door.Number - 1];
}

// One detail question, asked again while the answer is refused.
std::string AskDetail(Presentation& presentation, std::string_view question) {
  for (;;) {
    // Upper-cased before the check, so the text that is tested is the text that is stored.
    std::string answer = UpperCase(presentation.AskDoorDetail(question));
    if (!DetailRefused(answer)) return answer;
    presentation.RefuseAnswer(answer);
    // The row is wiped before asking again; otherwise the end of a long refused answer would stay
    // behind a shorter one.
    presentation.EndDoorDetail();
  }
}

void ToggleDoor(SetupState& state, Presentation& presentation, const CatalogueDoor& door) {
  std::string& line = state.SettingsLines[door.SettingsLine()];
  if (!line.empty()) {
    line.clear();
    MarkOf(state, door) = std::string(RemovedMark);
  } else {
    const DoorDetails details = AskDoorDetails(presentation);
    line = DoorLine(door, details.CfgFileName, details.DoorDirectory);
    MarkOf(state, door) = std::string(SelectionGlyph);
    presentation.EndDoorDetail();
  }
  // Told last, when line and mark already agree.
  presentation.DoorToggled(state, door);
}

}  // namespace

const std::span<const PlacedText> DoorScreenTexts = DoorScreenTable;

void InitSelectionMarks(SetupState& state) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    // Marks of doors with an empty line are left as they are, not blanked.
    if (!state.SettingsLines[door.SettingsLine()].empty())
      MarkOf(state, door) = std::string(SelectionGlyph);
  }
}

void DoorSelectionScreen(SetupState& state, Presentation& presentation) {
  presentation.OpenDoorScreen(state);
  for (;;) {
    const std::string answer = UpperCase(presentation.AskDoor(state));
    if (answer == FinishAnswer) return;
    if (answer == AbortAnswer) presentation.Abandon();
    const CatalogueDoor* door = FindDoor(answer);
    // An unknown number, or 25 outside hub mode, changes nothing and gives no beep; the menu is
    // simply asked again.
    if (door != nullptr && DoorOffered(*door, state.HubMode)) {
      ToggleDoor(state, presentation, *door);
    }
  }
}

void DoorSelectionScreen(SetupState& state, Console& console) {
  CellPresentation cells(console);
  DoorSelectionScreen(state, cells);
}

bool DetailRefused(std::string_view answer) {
  // A bar would split the door's line into more fields than CODE|CFG|DIRECTORY.
  return BreaksValue(answer) || answer.find(DoorFieldSeparator) != std::string_view::npos;
}

DoorDetails StoredDetails(std::string_view cfg_file_answer, std::string_view directory_answer) {
  return DoorDetails{std::string(cfg_file_answer), DirectoryText(directory_answer)};
}

DoorDetails AskDoorDetails(Presentation& presentation) {
  // Kept in a local so that this question surely comes first: C++ does not fix the order in which
  // function arguments are evaluated. The second question is left on its row for the caller to
  // wipe.
  const std::string cfg_file = AskDetail(presentation, CfgFileQuestion);
  presentation.EndDoorDetail();
  return StoredDetails(cfg_file, AskDetail(presentation, DoorDirectoryQuestion));
}

DoorDetails AskDoorDetails(Console& console) {
  CellPresentation cells(console);
  return AskDoorDetails(cells);
}

void ClearDetailsRow(TextScreen& screen) {
  screen.MoveCursor(DetailsRow, 1);
  screen.Print(Blanks(WipedColumns));
}

// Hub mode is not considered, so a line kept for door 25 counts even when that door is not
// offered.
bool AnyDoorSelected(const SetupState& state) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (!state.SettingsLines[door.SettingsLine()].empty()) return true;
  }
  return false;
}

}  // namespace zelkora
