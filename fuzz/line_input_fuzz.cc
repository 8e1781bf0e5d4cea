// Line input over arbitrary keys, on a real Console and a scripted terminal. The first four
// bytes give the start cell, the colours and a few switches; the rest is the key script (see
// script_input.h). Answers are read one after another until the keys run out. Checked: no
// answer over 255 characters; the cursor always on the screen and every cell's colours valid;
// when nothing scrolled, the cells from the start cell show the answer in the colours in
// force, nothing before it changed and every cell after it is as it was or blanked; the only
// ends are a returned answer, the break end and error 62 at the end of the keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cells/text_screen.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/program_end.h"
#include "fuzz_check.h"
#include "script_input.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

constexpr int ScrollCells = ScrollRows * ScreenColumns;

void CheckCursorAndColours(const TextScreen& screen) {
  FuzzCheck(screen.Row() >= 1 && screen.Row() <= ScreenRows, "cursor row off the screen");
  FuzzCheck(screen.Column() >= 1 && screen.Column() <= ScreenColumns,
            "cursor column off the screen");
  for (const Cell& cell : screen.AllCells()) {
    FuzzCheck(cell.Fg < 32 && cell.Bg < 16, "a cell with colours out of range");
  }
}

// Checks the screen each time the console waits for more keys, that is between keys.
class CheckingTerminal : public ScriptTerminal {
 public:
  using ScriptTerminal::ScriptTerminal;
  const Console* Watched = nullptr;

  ReadResult Read(std::string& out, int timeout_ms) override {
    if (Watched != nullptr && Watched->ScreenStarted()) CheckCursorAndColours(Watched->Screen);
    return ScriptTerminal::Read(out, timeout_ms);
  }
};

// A screen of glyphs that differ from row to row, so that a scroll or a stray write shows.
void FillWithPattern(TextScreen& screen) {
  for (int row = 1; row <= ScrollRows; ++row) {
    screen.SetColours(1 + row % 15, row % 8);
    screen.MoveCursor(row, 1);
    for (int column = 1; column <= ScreenColumns; ++column) {
      screen.PutGlyph(static_cast<std::uint8_t>('!' + (row * 7 + column) % 90));
    }
  }
}

void CheckAnswer(const std::string& text, const Cells& before, int start,
                 const TextScreen& screen) {
  FuzzCheck(text.size() <= static_cast<std::size_t>(LineInputLimit),
            "an answer over 255 characters");
  CheckCursorAndColours(screen);
  const int length = static_cast<int>(text.size());
  const int cursor = TextScreen::Index(screen.Row(), screen.Column());
  // The cursor ends behind the text; anywhere else means the rows scrolled on the way.
  if (start + length >= ScrollCells || cursor != start + length) return;
  const Cells& cells = screen.AllCells();
  for (int i = 0; i < start; ++i)
    FuzzCheck(cells[i] == before[i], "a cell before the answer changed");
  for (int i = 0; i < length; ++i) {
    const Cell& cell = cells[start + i];
    FuzzCheck(cell.Code == static_cast<std::uint8_t>(text[i]), "the answer differs from its cells");
    FuzzCheck(cell.Fg == screen.Foreground() && cell.Bg == screen.Background(),
              "an echoed character not in the colours in force");
  }
  const Cell blank{' ', static_cast<std::uint8_t>(screen.Foreground()),
                   static_cast<std::uint8_t>(screen.Background())};
  for (int i = start + length; i < ScrollCells; ++i) {
    FuzzCheck(cells[i] == before[i] || cells[i] == blank,
              "a cell behind the answer neither kept nor blanked");
  }
}

}  // namespace
}  // namespace zelkora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelkora;
  if (size < 4) return 0;
  const int row = 1 + data[0] % ScrollRows;
  const int column = 1 + data[1] % ScreenColumns;
  const int foreground = data[2] % 32;
  const int background = data[3] % 16;
  const bool cp437 = (data[2] & 0x80) != 0;
  const bool input_is_terminal = (data[3] & 0x40) != 0;
  const bool key_line = (data[3] & 0x80) != 0;
  const std::string_view script(reinterpret_cast<const char*>(data) + 4, size - 4);

  CheckingTerminal terminal(TypedAhead(script), input_is_terminal);
  AddArrivals(terminal, script);
  terminal.SetGlyphs(cp437 ? Charset::Cp437 : Charset::Utf8);
  Console console(terminal);
  terminal.Watched = &console;
  TextScreen& screen = console.Screen;
  screen.ClearScreen();
  if (key_line) screen.ToggleKeyLine();
  FillWithPattern(screen);
  screen.SetColours(foreground, background);
  screen.MoveCursor(row, column);
  try {
    // Every answer takes its Enter from the keys, so there are no more answers than bytes.
    for (std::size_t answers = 0;; ++answers) {
      FuzzCheck(answers <= size, "an answer returned without a key taken");
      const Cells before = screen.AllCells();
      const int start = TextScreen::Index(screen.Row(), screen.Column());
      const std::string text = LineInput(console);
      CheckAnswer(text, before, start, screen);
    }
  } catch (const ProgramExit& exit) {
    FuzzCheck(exit.Status == 0, "line input ended with a status other than the break's");
  } catch (const Failure& failure) {
    FuzzCheck(failure.Number == 62, "line input failed other than at the end of the keys");
    FuzzCheck(terminal.InputEnded(), "error 62 before the keys ran out");
  }
  return 0;
}
