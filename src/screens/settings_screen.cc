#include "screens/settings_screen.h"

#include <string>

#include "cells/colours.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/program_end.h"
#include "settings/answer_rules.h"
#include "settings/setup_state.h"

namespace zelkora {

namespace {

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
PromptOutcome PromptPass(SetupState& state, Console& console, const PromptQuestion& question) {
  TextScreen& screen = console.Screen;
  std::string& line = state.SettingsLines[question.Line];

  screen.SetColours(LightGreen, Black);
  screen.MoveCursor(3, 1);
  screen.Print(ExistingEntryLabel);
  screen.SetColours(BrightWhite, Black);
  screen.PrintLine(line);
  screen.SetColours(LightCyan, Black);
  screen.MoveCursor(5, 1);
  if (question.Directory) {
    screen.PrintLine(question.FirstRow);
    screen.Print(question.SecondRow);
  } else {
    screen.Print(question.FirstRow);
  }
  screen.SetColours(BrightWhite, Black);

  const std::string answer = UpperCase(LineInput(console));
  if (answer.empty()) return PromptOutcome::Kept;
  if (answer == AbortAnswer) {
    screen.ClearScreen();
    EndProgram(console);
  }
  std::optional<std::string> stored = StoredAnswer(question, answer);
  if (!stored) {
    screen.Beep();
    return PromptOutcome::Refused;
  }
  line = std::move(*stored);
  return PromptOutcome::Stored;
}

}  // namespace

const std::span<const PlacedText> HintTexts = HintTable;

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
  for (int row = 3; row <= 20; ++row) {
    screen.MoveCursor(row, 1);
    screen.Print(Blanks(WipedColumns));
  }
}

void HintRows(Console& console) {
  for (const PlacedText& text : HintTexts) DrawText(console.Screen, text);
}

PromptOutcome SettingsPrompt::operator()(SetupState& state, Console& console) const {
  return PromptPass(state, console, *Question);
}

void PromptCycle(SetupState& state, Console& console, SettingsPrompt prompt) {
  for (;;) {
    const PromptOutcome outcome = prompt(state, console);
    ClearPromptArea(console.Screen);
    if (outcome != PromptOutcome::Refused && !state.SettingsLines[prompt.Question->Line].empty()) {
      return;
    }
  }
}

}  // namespace zelkora
