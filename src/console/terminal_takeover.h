// The one owner of the terminal's takeover: made in main before the console, it starts the
// terminal and gives it back once, on whichever end comes first: End after the run's
// ProgramExit, its own destruction while an exception unwinds, or an exit or terminate
// that skipped both. Signals that end or stop the program are the backend's own.
#ifndef ZELKORA_CONSOLE_TERMINAL_TAKEOVER_H_
#define ZELKORA_CONSOLE_TERMINAL_TAKEOVER_H_

#include "console/terminal.h"

namespace zelkora {

class TerminalTakeover {
 public:
  // Takes the terminal over (Terminal::Start).
  explicit TerminalTakeover(Terminal& terminal);
  ~TerminalTakeover();
  TerminalTakeover(const TerminalTakeover&) = delete;
  TerminalTakeover& operator=(const TerminalTakeover&) = delete;

  // Gives the terminal back (Terminal::Restore); later calls do nothing.
  void End();

 private:
  Terminal& terminal_;
  bool ended_ = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_TERMINAL_TAKEOVER_H_
