// The console of one run: the cell model, the terminal it is shown on, and the keyboard
// queue. Screens draw into Screen and never write to the terminal; Flush sends only what
// changed since the last flush, and every wait for a key flushes first. While the window
// is too small for the screen, only a notice is shown and keys wait in the queue.
#ifndef ZELKORA_CONSOLE_CONSOLE_H_
#define ZELKORA_CONSOLE_CONSOLE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cells/console_paint.h"
#include "cells/keys.h"
#include "cells/renderer.h"
#include "cells/text_screen.h"
#include "console/keyboard.h"
#include "console/terminal.h"

namespace zelkora {

// The smallest terminal the screen fits on; with 24 rows, row 25 is not shown.
constexpr int MinimumRows = 24;
constexpr int MinimumColumns = 80;
// Shown alone while the terminal is smaller than that, wrapped to its width.
constexpr const char* TooSmallNotice = "Please make this window at least 80 x 24";

class Console {
 public:
  // Takes the terminal over (Terminal::Start).
  explicit Console(Terminal& terminal);

  TextScreen Screen;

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
  // Flushes, then waits for a key pressed after the wait began; consumes nothing. When
  // input is not a terminal it ends on the next key of the input, or at its end. While
  // the window is too small only a Ctrl-C ends it.
  void WaitForKey();
  // Drops every key waiting, in the queue and in the system, and a Ctrl-Break not taken.
  void DiscardKeys();
  // A Ctrl-Break (SIGINT) arrived since the last call.
  bool TakeBreak();

  // Plain console text of an end (reports, "*Break*", the key wait): into the cells at the
  // cursor, keeping their colours, once the screen is taken over, and shown below the
  // notice while the window is too small; before that, straight to the terminal's own
  // cursor. PlainLineEnd is its line end.
  void PlainText(std::string_view text);
  void PlainLineEnd();
  // What the process leaves behind: the cursor where the model has it (or on a clean line
  // below the notice) and the model's colours in force; nothing before the takeover.
  // fresh_line (an end by a signal, whose shell prints a message): the cursor at column 1
  // of the row below the model's cursor instead, the screen scrolled up a row on the last.
  std::string EndSequence(bool fresh_line = false) const;

  Terminal& Io() { return terminal_; }

 private:
  // Waits for more input, then flushes (a resize may have woken it). False at the end.
  bool WaitMore();
  std::optional<KeyPress> NextKey(bool any_size);
  // The notice, then the plain text of an end not shown yet, for a window of this size.
  void AppendTooSmall(std::string& bytes, TerminalSize size);
  void AppendEndText(std::string& bytes);
  // The same for a console of cells.
  void PaintTooSmall(TerminalSize size);

  Terminal& terminal_;
  TerminalAbilities abilities_;
  Keyboard keyboard_;
  RenderState shown_;
  ConsolePaintState painted_;  // what a console of cells shows
  bool too_small_ = false;     // the notice is up instead of the screen
  int window_columns_ = MinimumColumns;
  int window_rows_ = MinimumRows;
  // Plain text of an end ('\n' for its line ends), and how much the notice shows of it.
  std::string end_text_;
  std::size_t end_text_shown_ = 0;
  int plain_row_ = 1;  // the terminal's cursor below the notice
  int plain_column_ = 1;
  std::string kept_end_;  // last handed to Terminal::KeepEndSequence
  bool shape_asked_ = false;
  bool shape_changed_ = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CONSOLE_H_
