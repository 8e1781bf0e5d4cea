// The terminal behind the console: bytes out, bytes in, the few facts about the device
// the console needs, and the pair it shows and reads through (a display and a key
// source). PosixTerminal is the only code that touches termios, ioctl and signals,
// WindowsTerminal the only one that touches the Windows console (its pair paints cells
// and reads key records); tests drive a whole run through a scripted Terminal.
#ifndef ZELKORA_CONSOLE_TERMINAL_H_
#define ZELKORA_CONSOLE_TERMINAL_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cells/charset.h"
#include "cells/terminal_abilities.h"

namespace zelkora {

class Display;
class KeySource;

// What one wait for input brought.
enum class ReadResult {
  Bytes,  // bytes were appended
  Idle,   // nothing: the time ran out, or a signal woke the wait (see TakeBreak, TakeRepaint)
  Ended,  // the end of input (end of file, hang-up); every later read ends too
};

// How long the rest of a key's sequence may take after its Esc when the terminal names no
// other wait: terminals write a sequence in one go, so this only covers a slow link
// splitting it (curses programs wait as long by default over a network).
constexpr int DefaultEscapeWaitMs = 100;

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

  virtual void Write(std::string_view bytes) = 0;
  // One line for standard error, given without its line end.
  virtual void WriteErrorLine(std::string_view line) = 0;
  // The errno value of the first write of the terminal's bytes that failed (a full disk
  // or a closed pipe behind a redirected screen), 0 while none has. The run goes on.
  virtual int WriteError() const { return 0; }
  // Waits up to timeout_ms (-1: no limit) for input and appends what arrived to out.
  virtual ReadResult Read(std::string& out, int timeout_ms) = 0;
  // Drops the type-ahead that the system still holds.
  virtual void DiscardInput() = 0;

  virtual bool InputIsTerminal() const = 0;
  virtual bool OutputIsTerminal() const = 0;
  virtual TerminalSize Size() = 0;
  virtual Charset Glyphs() const = 0;
  virtual TerminalAbilities Abilities() const { return {}; }
  // The wait for the rest of a sequence after an Esc, in milliseconds.
  virtual int EscapeWaitMs() const { return DefaultEscapeWaitMs; }
  // Set when the run must not start; then Start must not be called.
  virtual std::optional<TerminalRefusal> Refusal() const { return std::nullopt; }
  // Bytes that put the cursor and the colours where the screen model has them. A signal
  // that ends or stops the program sends them before the restore; Restore does not.
  virtual void KeepEndSequence(std::string_view bytes) { (void)bytes; }

  // The terminal's own cursor shape, given back at the end. AskCursorShape gives, once, the
  // question to send with the first frame (cursor_bytes.h's CursorShapeQuery), or nothing
  // where this terminal is not asked; the keyboard hands on its answers. ShapeChanged: the
  // renderer set a shape, so the end must give the terminal's own back.
  virtual std::string_view AskCursorShape() { return {}; }
  virtual void CursorShapeAnswered(std::optional<std::string_view> shape) { (void)shape; }
  virtual void AttributesAnswered() {}
  virtual void ShapeChanged() {}

  // A SIGINT (Ctrl-Break) arrived since the last call.
  virtual bool TakeBreak() = 0;
  // The screen must be painted anew (resize, continue after a stop) since the last call.
  virtual bool TakeRepaint() = 0;

  virtual void Pause(int milliseconds) = 0;

  // The display and the key source of this terminal, each asked for once, by the console
  // (display.h, key_source.h). By default the byte renderer's display over Write and the
  // byte decoder's keys over Read; a console of cells or of key records gives its own.
  virtual std::unique_ptr<Display> MakeDisplay();
  virtual std::unique_ptr<KeySource> MakeKeySource();
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_TERMINAL_H_
