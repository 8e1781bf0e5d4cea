// The console of one run: the cell model, the terminal it is shown on, and the keyboard
// queue. Screens draw into Screen and never write to the terminal; Flush sends only what
// changed since the last flush, and every wait for a key flushes first.
#ifndef ZELKORA_CONSOLE_CONSOLE_H_
#define ZELKORA_CONSOLE_CONSOLE_H_

#include <deque>
#include <optional>
#include <string>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/renderer.h"
#include "console/terminal.h"
#include "console/text_screen.h"

namespace zelkora {

class Console {
 public:
  explicit Console(Terminal& terminal);

  TextScreen Screen;

  // Sends the terminal the cells, bells and cursor that changed since the last flush.
  void Flush();
  // Paints the whole screen again (resize, continue after a stop).
  void Repaint();

  // Flushes, then takes the next key, waiting with no time limit. Empty at the end of
  // input. A SIGINT arriving meanwhile is not a key: see TakeBreak.
  std::optional<KeyPress> ReadKey();
  // True when a key can be taken without waiting.
  bool KeyWaiting();
  // Flushes, then waits for a key pressed after the wait began; consumes nothing. When
  // input is not a terminal it ends on the next key of the input, or at its end.
  void WaitForKey();
  // Drops every key waiting, in the queue and in the system.
  void DiscardKeys();
  // A Ctrl-Break (SIGINT) arrived since the last call.
  bool TakeBreak();

  Terminal& Io() { return terminal_; }

 private:
  Terminal& terminal_;
  Keyboard keyboard_;
  RenderState shown_;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CONSOLE_H_
