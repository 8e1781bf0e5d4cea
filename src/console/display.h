// What a console shows its cell model on: the byte renderer over a byte stream
// (ByteDisplay), or the cell painter over a console of cells (CellDisplay). The backend
// gives one at its start; the console only says what to show and never asks which.
#ifndef ZELKORA_CONSOLE_DISPLAY_H_
#define ZELKORA_CONSOLE_DISPLAY_H_

#include <string>

#include "cells/text_screen.h"
#include "console/terminal.h"
#include "console/too_small_notice.h"

namespace zelkora {

// What one flush shows.
struct DisplayFrame {
  const TextScreen& Screen;
  TerminalSize Window;
  int Bells = 0;
  const EndText& Text;  // shown below the notice while the window is too small
};

class Display {
 public:
  virtual ~Display() = default;

  // Before the takeover of the screen only the bells; after it, the screen's changes since
  // the last frame (all of it after Forget), or the notice alone with the end text below
  // it while the window is too small.
  virtual void Show(const DisplayFrame& frame) = 0;
  // Knows nothing of what the window shows: the next frame paints everything.
  virtual void Forget() = 0;
  // What the process leaves behind, once the last frame is out: the cursor where the
  // model has it (or on a clean line below the notice) and the model's colours in force.
  // Nothing before the takeover.
  virtual std::string EndSequence(const TextScreen& screen) const = 0;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_DISPLAY_H_
