// What a console shows its cell model on: the byte renderer over a byte stream
// (ByteDisplay), or the cell painter over a console of cells (CellDisplay). The backend
// gives one at its start; the console only says what to show and never asks which.
#ifndef ZELKORA_CONSOLE_DISPLAY_H_
#define ZELKORA_CONSOLE_DISPLAY_H_

#include <string_view>

#include "cells/text_screen.h"
#include "console/terminal.h"
#include "console/too_small_notice.h"

namespace zelkora {

// What one flush shows.
struct DisplayFrame {
  const TextScreen& Screen;
  bool Started;  // Console::ScreenStarted
  TerminalSize Window;
  int Bells = 0;
  const EndText& Text;  // shown below the notice while the window is too small
};

// A window larger than the screen: the paint from nothing and the end's clear blank all of
// it, so that nothing of the shell's text is left beside the screen.
inline bool LargerThanScreen(TerminalSize window) {
  return window.Rows > ScreenRows || window.Columns > ScreenColumns;
}

class Display {
 public:
  virtual ~Display() = default;

  // Before the takeover of the screen only the bells; after it, the screen's changes since
  // the last frame (all of it after Forget), or the notice alone with the end text below
  // it while the window is too small.
  virtual void Show(const DisplayFrame& frame) = 0;
  // Knows nothing of what the window shows: the next frame paints everything.
  virtual void Forget() = 0;
  // Plain text straight at the terminal's own cursor, in one write, each '\n' the line end
  // of this output: a report before the screen started, or a line of its own after
  // the screen's bytes where those cannot be read as cells (a log or a pipe).
  virtual void WritePlain(std::string_view text) = 0;
  // What the process leaves behind, once the last frame is out: the cursor where the
  // model has it (or on a clean line below the notice) and the model's colours in force.
  // Called only once the screen started. fresh_line (an end by a signal, whose shell prints a
  // message): the cursor at column 1 of the row below the model's cursor instead, the
  // screen scrolled up a row on the last.
  virtual void WriteEnd(const TextScreen& screen, bool fresh_line) = 0;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_DISPLAY_H_
