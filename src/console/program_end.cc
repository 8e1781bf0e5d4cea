#include "console/program_end.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"

namespace zelkora {

namespace {

constexpr std::string_view KeyWaitText = "Hit any key to return to system";
// Long enough to drop the keys a person was still typing when the report came up.
constexpr int KeyWaitPauseMs = 300;

// Plain console text: once the screen is ours it goes into the cells at the cursor and
// keeps their colours; before that it goes straight to the terminal's own cursor, below
// whatever the shell showed.
void PlainText(Console& console, std::string_view text) {
  if (console.Screen.TakenOver()) {
    for (char c : text) console.Screen.PutPlain(static_cast<std::uint8_t>(c));
  } else {
    console.Io().Write(text);
  }
}

void PlainLineEnd(Console& console) {
  if (console.Screen.TakenOver()) {
    console.Screen.LineEnd();
  } else {
    console.Io().Write(console.Io().OutputIsTerminal() ? "\r\n" : "\n");
  }
}

[[noreturn]] void CloseDown(Console& console, int status, bool key_wait) {
  Terminal& io = console.Io();
  if (key_wait && io.InputIsTerminal() && io.OutputIsTerminal()) {
    PlainLineEnd(console);
    PlainText(console, KeyWaitText);
    console.Flush();
    io.Pause(KeyWaitPauseMs);
    // Only a key pressed after the wait began ends it; the end of input ends it too.
    console.DiscardKeys();
    console.ReadKey();
    console.DiscardKeys();
    PlainLineEnd(console);
  }
  if (console.Screen.TakenOver()) {
    if (console.Screen.KeyLineOn()) console.Screen.ToggleKeyLine();
    // The terminal's own restore shows the cursor in its default shape.
    console.Screen.Cursor = CursorShape::Hidden;
    console.Flush();
    char place[32];
    int row = console.Screen.Row() < 1 ? 1 : console.Screen.Row();
    int column = console.Screen.Column() < 1 ? 1 : console.Screen.Column();
    std::snprintf(place, sizeof place, "\x1b[%d;%dH", row, column);
    io.Write(place);
  }
  io.Restore();
  throw ProgramExit{status};
}

}  // namespace

void EndProgram(Console& console) {
  CloseDown(console, 0, false);
}

void ReportFailure(Console& console, const Failure& failure) {
  std::string line = FailureReportLine(failure);
  PlainLineEnd(console);
  PlainText(console, line);
  PlainLineEnd(console);
  console.Flush();
  // A log or a pipe cannot read cells: give it the line whole as well.
  if (console.Screen.TakenOver() && !console.Io().OutputIsTerminal())
    console.Io().Write("\n" + line + "\n");
  CloseDown(console, 255, true);
}

void BreakStop(Console& console) {
  console.DiscardKeys();
  PlainText(console, "*Break*");
  CloseDown(console, 0, true);
}

}  // namespace zelkora
