// The terminal device behind the console: its takeover, the few facts about it the console
// needs, and the pair it shows and reads through (a display and a key source), which alone
// see its bytes. PosixTerminal is the only code that touches termios, ioctl and signals,
// WindowsTerminal the only one that touches the Windows console (its pair paints cells
// and reads key records); tests drive a whole run through a scripted Terminal.
#ifndef ZELKORA_CONSOLE_TERMINAL_H_
#define ZELKORA_CONSOLE_TERMINAL_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cells/charset.h"

namespace zelkora {

class Display;
class KeySource;
class LineStream;

// What one wait for input brought.
enum class ReadResult {
  Input,  // input came (bytes appended, or keys)
  Idle,   // nothing: the time ran out, or a signal woke the wait (see TakeBreak, TakeRepaint)
  Ended,  // the end of input (end of file, hang-up); every later read ends too
};

// Why the program cannot run on this terminal, found before anything is written to it.
struct TerminalRefusal {
  int Status;           // the exit status
  std::string Message;  // one line for standard error, without its line end
};

struct TerminalSize {
  int Rows = 25;
  int Columns = 80;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Takes the terminal over (raw mode when input is a terminal, autowrap off, cursor
  // and keypad keys in normal mode). Idempotent. Only TerminalTakeover calls Start,
  // Restore and Abandon.
  virtual void Start() = 0;
  // Undoes Start exactly; safe to call more than once and after a hang-up.
  virtual void Restore() = 0;
  // The restore of an end that skipped the console's own (an exit or terminate from
  // anywhere): what a signal's end sends first, then Restore.
  virtual void Abandon() { Restore(); }

  virtual bool InputIsTerminal() const = 0;
  virtual bool OutputIsTerminal() const = 0;
  virtual TerminalSize Size() = 0;
  // The charset the terminal shows and types text in.
  virtual Charset CharsetInUse() const = 0;
  // Set when the run must not start; then Start must not be called.
  virtual std::optional<TerminalRefusal> Refusal() const { return std::nullopt; }
  // False where no screen can be drawn (TERM dumb, or unset or empty without a charset, or
  // an entry that cannot place the cursor): the run is shown as plain lines there.
  virtual bool ShowsScreens() const { return true; }

  // One line for standard error, given without its line end.
  virtual void WriteErrorLine(std::string_view line) = 0;
  // The errno value of the first write of the screen's output that failed (a full disk or
  // a closed pipe behind a redirected screen), 0 while none has. The run goes on.
  virtual int WriteError() const { return 0; }

  // A SIGINT (Ctrl-Break) arrived since the last call.
  virtual bool TakeBreak() = 0;
  // The screen must be painted anew (resize, continue after a stop) since the last call.
  virtual bool TakeRepaint() = 0;

  virtual void Pause(int milliseconds) = 0;

  // The display and the key source of this terminal, each asked for once, by the console
  // (display.h, key_source.h): the byte renderer's display and the byte decoder's keys over
  // a byte stream (byte_stream.h), or a console's own of cells and key records.
  virtual std::unique_ptr<Display> MakeDisplay() = 0;
  virtual std::unique_ptr<KeySource> MakeKeySource() = 0;
  // Before Start, in place of the two: the run is plain lines (PlainPresentation), through
  // the stream this gives. Start then keeps the terminal's own line editing and sends
  // nothing, and no end sends anything but what the lines wrote. Nothing where a terminal
  // has no plain lines (the screens' test doubles).
  virtual std::unique_ptr<LineStream> UseLines();
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_TERMINAL_H_
