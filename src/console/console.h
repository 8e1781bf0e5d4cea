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

// The smallest terminal the screen fits on; with 24 rows, row 25 is not shown.
constexpr int MinimumRows = 24;
constexpr int MinimumColumns = 80;
// Shown alone while the terminal is smaller than that.
constexpr const char* TooSmallNotice = "Please make this window at least 80 x 24";

class Console {
 public:
  // Takes the terminal over (Terminal::Start).
  explicit Console(Terminal& terminal);

  TextScreen Screen;

  // Sends the terminal the cells, bells and cursor that changed since the last flush.
  void Flush();
  // Paints the whole screen again (resize, continue after a stop).
  void Repaint();

  // Flushes, then takes the next key, waiting with no time limit. Empty at the end of
  // input. A SIGINT that arrived is returned as Key::Break before any queued key.
  std::optional<KeyPress> ReadKey();
  // True when a key can be taken without waiting.
  bool KeyWaiting();
  // Flushes, then waits for a key pressed after the wait began; consumes nothing. When
  // input is not a terminal it ends on the next key of the input, or at its end.
  void WaitForKey();
  // Drops every key waiting, in the queue and in the system, and a Ctrl-Break not taken.
  void DiscardKeys();
  // A Ctrl-Break (SIGINT) arrived since the last call.
  bool TakeBreak();

  Terminal& Io() { return terminal_; }

 private:
  // Waits for more input, then flushes (a resize may have woken it). False at the end.
  bool WaitMore();

  Terminal& terminal_;
  Keyboard keyboard_;
  RenderState shown_;
  bool too_small_ = false;  // the notice is up instead of the screen
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CONSOLE_H_
