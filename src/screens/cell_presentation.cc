/*
 * Draws each step of the setup in the console's cells and reads the answer where the drawing left
 * the cursor. The screens pass in their questions and state, and these methods hand back the raw
 * line from LineInput; judging it and changing the state stay with the callers. Colours and cursor
 * are shared through console_, so in each method the last text or colour set before LineInput
 * decides where and how the typing appears.
 */
#include "screens/cell_presentation.h"

#include "cells/colours.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/program_end.h"
#include "screens/completion_screen.h"
#include "screens/door_catalogue.h"
#include "screens/door_selection_screen.h"
#include "screens/instruction_screen.h"
#include "screens/settings_screen.h"
#include "settings/setup_state.h"

namespace zelkora {

std::string CellPresentation::AskToGoOn(const Coordinator& coordinator) {
  TextScreen& screen = console_.Screen;
  screen.ClearScreen();
  // A full row of blue blanks makes the bar; the loop then draws the title over it, also on blue.
  screen.SetColours(BrightWhite, Blue);
  screen.MoveCursor(1, 1);
  screen.PrintLine(Blanks(ScreenColumns));
  for (const PlacedText& text : InstructionTexts) {
    DrawText(screen, text);
    // The coordinator is printed while the cursor still stands behind this label, since drawing
    // the next text would move it away. The row then reads "number from NAME (EMAIL)."
    if (text.Row == InstructionCoordinatorRow) {
      screen.Print(coordinator.Name);
      screen.Print(" (");
      screen.Print(coordinator.Email);
      screen.PrintLine(").");
    }
  }
  return LineInput(console_);
}

void CellPresentation::ShowSettingsFrame(const SetupState& state) {
  SettingsFrame(state, console_);
}

std::string CellPresentation::AskSetting(const PromptQuestion& question, std::string_view current) {
  TextScreen& screen = console_.Screen;
  screen.SetColours(LightGreen, Black);
  screen.MoveCursor(3, 1);
  screen.Print(ExistingEntryLabel);
  screen.SetColours(BrightWhite, Black);
  screen.PrintLine(current);
  screen.SetColours(LightCyan, Black);
  screen.MoveCursor(5, 1);
  // A directory question takes two rows: PrintLine ends row 5, so the second part and the answer
  // stand on row 6. Other questions are answered on row 5 itself.
  if (question.Directory) {
    screen.PrintLine(question.FirstRow);
    screen.Print(question.SecondRow);
  } else {
    screen.Print(question.FirstRow);
  }
  screen.SetColours(BrightWhite, Black);
  return LineInput(console_);
}

void CellPresentation::EndSettingPass() {
  ClearPromptArea(console_.Screen);
}

void CellPresentation::OpenDoorScreen(const SetupState&) {
  console_.Screen.ClearScreen();
}

// Redraws the whole menu over the previous pass without clearing, so a removed mark has to be
// overprinted with a blank. The instruction rows come after the doors because the answer is typed
// behind the last of them.
std::string CellPresentation::AskDoor(const SetupState& state) {
  TextScreen& screen = console_.Screen;
  DrawText(screen, DoorScreenTexts.front());
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (!DoorOffered(door, state.HubMode)) continue;
    screen.SetColours(LightCyan, Black);
    screen.MoveCursor(door.Row, door.Column);
    screen.Print(door.MenuText);
    screen.SetColours(Yellow, Black);
    // Door numbers start at 1 and the marks at index 0, so door 27 has mark 26.
    screen.PrintLine(state.SelectionMarks[door.Number - 1]);
  }
  for (const PlacedText& text : DoorScreenTexts.subspan(1)) DrawText(screen, text);
  screen.SetColours(BrightWhite, Black);
  return LineInput(console_);
}

std::string CellPresentation::AskDoorDetail(std::string_view question) {
  TextScreen& screen = console_.Screen;
  screen.SetColours(LightCyan, Black);
  screen.MoveCursor(DetailsRow, 1);
  screen.Print(question);
  screen.SetColours(BrightWhite, Black);
  return LineInput(console_);
}

void CellPresentation::EndDoorDetail() {
  ClearDetailsRow(console_.Screen);
}

// The mark changes on the screen with the next pass, which draws every door.
void CellPresentation::DoorToggled(const SetupState&, const CatalogueDoor&) {}

void CellPresentation::RefuseAnswer(std::string_view) {
  console_.Screen.Beep();
}

void CellPresentation::ShowCompletion() {
  console_.Screen.ClearScreen();
  for (const PlacedText& text : CompletionTexts) DrawText(console_.Screen, text);
  console_.WaitForKey(true);  // the run's last input
}

void CellPresentation::EndAbandoned() {
  console_.Screen.ClearScreen();  // in the colours in force
  EndProgram(console_);
}

void CellPresentation::EndFinished() {
  // ClearScreen fills with the colours in force, so they are set first and a finished run leaves a
  // light grey on black screen.
  console_.Screen.SetColours(LightGrey, Black);
  console_.Screen.ClearScreen();
  EndProgram(console_);
}

void CellPresentation::EndReported(const Failure& failure) {
  ReportFailure(console_, failure);
}

}  // namespace zelkora
