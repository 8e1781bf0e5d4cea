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

[[noreturn]] void CloseDown(Console& console, int status, bool key_wait) {
  Terminal& device = console.Device();
  if (key_wait && device.InputIsTerminal() && device.OutputIsTerminal()) {
    console.PlainLineEnd();
    console.PlainText(KeyWaitText);
    console.Flush();
    device.Pause(KeyWaitPauseMs);
    // Only a key pressed after the wait began ends it; the end of input ends it too.
    console.DiscardKeys();
    console.ReadAnyKey();  // the wait is plain text: it works at any window size
    console.DiscardKeys();
    console.PlainLineEnd();
  }
  if (console.ScreenStarted()) {
    if (console.Screen.KeyLineOn()) console.Screen.ToggleKeyLine();
    // The terminal's own restore shows the cursor in its default shape.
    console.Screen.Cursor = CursorShape::Hidden;
    console.Flush();
    // The shell goes on at the model's cursor, in the model's colours in force.
    console.WriteEnd();
  }
  throw ProgramExit{status};
}

}  // namespace

void EndProgram(Console& console) {
  // It always follows a clear of the screen: in a larger window, clear all of the window.
  if (console.ScreenStarted() && LargerThanScreen(console.Device().Size())) console.Repaint();
  CloseDown(console, ExitDone, false);
}

void ReportFailure(Console& console, const Failure& failure) {
  std::string line = FailureReportLine(failure);
  Terminal& device = console.Device();
  if (console.ScreenStarted() && !device.OutputIsTerminal()) {
    // A log or a pipe cannot read cells, and the cells' bytes need not hold the line whole:
    // it gets the line once, as a line of its own, after the screen as it stands.
    console.Flush();
    console.PlainLineAfterScreen(line);
  } else {
    console.PlainLineEnd();
    console.PlainText(line);
    console.PlainLineEnd();
    console.Flush();
  }
  // With standard output in a file (`> /dev/null` too), standard error still tells.
  if (!device.OutputIsTerminal()) device.WriteErrorLine(line);
  CloseDown(console, ExitErrorStop, true);
}

void BreakStop(Console& console) {
  console.DiscardKeys();
  console.PlainText("*Break*");
  CloseDown(console, ExitDone, true);
}

}  // namespace zelkora
