/*
 * Asks for the network settings and stores the accepted answers in SetupState. Cycle repeats a
 * pass until the line has a value and the last answer was not refused; each pass shows the old
 * value, tests the answer and may replace the line. The same pass serves the console's cells and
 * any other Presentation, while the frame and hint functions draw on the console directly.
 */
#include "screens/settings_screen.h"

#include <string>

#include "cells/colours.h"
#include "console/console.h"
#include "screens/cell_presentation.h"
#include "settings/answer_rules.h"
#include "settings/setup_state.h"

namespace zelkora {

namespace {

// Both texts are padded to 53 characters, so the two blue bars have equal width.
constexpr PlacedText HintTable[] = {
    {.Row = 21,
     .Col = Centred,
     .Fg = Yellow,
     .Bg = Blue,
     .Text = "        Press ENTER to keep an existing entry        "},
    {.Row = 22,
     .Col = Centred,
     .Fg = BrightWhite,
     .Bg = Blue,
     .Text = "           ENTER AN @ TO ABORT THE PROCESS           "},
};

// The order of the tests is fixed: upper-case, empty, "@", the refusal, then the store.
PromptOutcome PromptPass(SetupState& state, Presentation& presentation,
                         const PromptQuestion& question) {
  // A reference into the state: the old value is shown from it, and the assignment at the end
  // changes the setting itself.
  std::string& line = state.SettingsLines[question.Line];
  const std::string answer = UpperCase(presentation.AskSetting(question, line));
  if (answer.empty()) return PromptOutcome::Kept;
  // Abandon does not return. Without this test before StoredAnswer, "@" would be stored as "VELT@"
  // for the node ID.
  if (answer == AbortAnswer) presentation.Abandon();
  std::optional<std::string> stored = StoredAnswer(question, answer);
  if (!stored) {
    presentation.RefuseAnswer(answer);
    return PromptOutcome::Refused;
  }
  line = std::move(*stored);
  return PromptOutcome::Stored;
}

// Builds its own CellPresentation, so a SettingsPrompt can also be called for one pass outside a
// cycle.
PromptOutcome CellPass(SetupState& state, Console& console, const PromptQuestion& question) {
  CellPresentation cells(console);
  return PromptPass(state, cells, question);
}

// Every pass ends with EndSettingPass, an accepted one too, so each starts afresh.
template <typename Pass>
void Cycle(SetupState& state, Presentation& presentation, int line, Pass pass) {
  for (;;) {
    const PromptOutcome outcome = pass();
    presentation.EndSettingPass();
    // Enter on an empty line gives Kept but asks again, as a value is required. A refusal asks
    // again even when an older value is still there.
    if (outcome != PromptOutcome::Refused && !state.SettingsLines[line].empty()) return;
  }
}

}  // namespace

const std::span<const PlacedText> HintTexts = HintTable;

// For the node ID "123" becomes "VELT123"; for a directory "C:\VELTIN  " becomes "C:\VELTIN\".
std::optional<std::string> StoredAnswer(const PromptQuestion& question, std::string_view answer) {
  if (question.Directory) {
    if (BreaksDirectory(answer)) return std::nullopt;
    return DirectoryText(answer);
  }
  if (BreaksValue(answer)) return std::nullopt;
  return std::string(NodeIdPrefix) + std::string(answer);
}

void SettingsFrame(const SetupState& state, Console& console) {
  TextScreen& screen = console.Screen;
  screen.ClearScreen();
  screen.SetColours(BrightWhite, Blue);
  screen.CentredPrint(1, Blanks(ScreenColumns));
  screen.SetColours(BrightWhite, Blue);
  screen.CentredPrint(1, std::string(SettingsTitle) + state.VersionText);
  HintRows(console);
}

void ClearPromptArea(TextScreen& screen) {
  // These bounds spare the title in row 1 and the hints in rows 21 and 22, which are not redrawn
  // between passes.
  for (int row = 3; row <= 20; ++row) {
    screen.MoveCursor(row, 1);
    screen.Print(Blanks(WipedColumns));
  }
}

void HintRows(Console& console) {
  for (const PlacedText& text : HintTexts) DrawText(console.Screen, text);
}

PromptOutcome SettingsPrompt::operator()(SetupState& state, Console& console) const {
  return CellPass(state, console, *Question);
}

void PromptCycle(SetupState& state, Console& console, SettingsPrompt prompt) {
  // Cycle uses this one only for EndSettingPass; the prompt makes another for its question.
  CellPresentation cells(console);
  Cycle(state, cells, prompt.Question->Line, [&] { return prompt(state, console); });
}

void PromptCycle(SetupState& state, Presentation& presentation, const PromptQuestion& question) {
  Cycle(state, presentation, question.Line,
        [&] { return PromptPass(state, presentation, question); });
}

}  // namespace zelkora
