// The console of one run: the cell model, the terminal it is shown on, and the keyboard
// queue. Screens draw into Screen and never write to the terminal; Flush sends only what
// changed since the last flush, and every wait for a key flushes first. While the window
// is too small for the screen, only a notice is shown and keys wait in the queue.
#ifndef ZELKORA_CONSOLE_CONSOLE_H_
#define ZELKORA_CONSOLE_CONSOLE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cells/keys.h"
#include "cells/text_screen.h"
#include "console/display.h"
#include "console/key_source.h"
#include "console/keyboard.h"
#include "console/terminal.h"
#include "console/too_small_notice.h"

namespace zelkora {

class Console {
 public:
  // On a terminal already taken over (TerminalTakeover); asks it for its display and its
  // key source.
  explicit Console(Terminal& terminal);

  TextScreen Screen;

  // The terminal's screen shows the cell model: from the first clear of the screen on.
  // Before it, plain text goes straight to the terminal's own cursor and no frame is sent.
  bool ScreenStarted() const { return Screen.WasCleared(); }

  // Sends the terminal the cells, bells and cursor that changed since the last flush. The
  // first frame, and the first after a resize, clears the whole window first when it is
  // larger than the screen, so that nothing of the shell's text is left beside it.
  void Flush();
  // Paints the whole screen again (resize, continue after a stop, an end that clears).
  void Repaint();

  // Flushes, then takes the next key, waiting with no time limit. Empty at the end of
  // input. A SIGINT that arrived is returned as Key::Break before any queued key. While
  // the window is too small no key is taken, except a Ctrl-C, which is taken at once and
  // drops the keys queued before it.
  std::optional<KeyPress> ReadKey();
  // As ReadKey, but at any window size: the key wait of an end.
  std::optional<KeyPress> ReadAnyKey();
  // True when a key can be taken without waiting.
  bool KeyWaiting();
  // True when a key is waiting, or comes within timeout_ms (flushing first); false at the
  // end of input and when a signal woke the wait.
  bool KeyComesWithin(int timeout_ms);
  // Flushes, then waits for a key pressed after the wait began; consumes nothing. When
  // input is not a terminal it ends on the next key of the input, or at its end. While
  // the window is too small only a Ctrl-C ends it.
  // last: the key is the run's last input, and what is typed behind it stays for the shell.
  void WaitForKey(bool last = false);
  // Drops every key waiting, in the queue and in the system, and a Ctrl-Break not taken.
  void DiscardKeys();
  // A Ctrl-Break (SIGINT) arrived since the last call.
  bool TakeBreak();

  // Plain console text of an end (reports, "*Break*", the key wait): into the cells at the
  // cursor, keeping their colours, once the screen started, and shown below the
  // notice while the window is too small; before that, through the display straight to
  // the terminal's own cursor. PlainLineEnd is its line end.
  void PlainText(std::string_view text);
  void PlainLineEnd();
  // A line of its own after the screen's bytes as they stand, in one write: for an output
  // that cannot read cells (a log or a pipe).
  void PlainLineAfterScreen(std::string_view line);
  // Writes what the process leaves behind: the cursor where the model has it (or on a clean
  // line below the notice) and the model's colours in force; nothing before the takeover.
  // fresh_line (an end by a signal, whose shell prints a message): the cursor at column 1
  // of the row below the model's cursor instead, the screen scrolled up a row on the last.
  void WriteEnd(bool fresh_line = false);

  // The terminal device the console runs on.
  Terminal& Device() { return terminal_; }

 private:
  // Waits for more input, then flushes (a resize may have woken it). False at the end.
  bool WaitMore();
  std::optional<KeyPress> NextKey(bool any_size);

  Terminal& terminal_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<KeySource> keys_;
  Keyboard keyboard_;
  bool too_small_ = false;  // the notice is up instead of the screen
  EndText end_text_;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CONSOLE_H_
