// A terminal reached through a stream of bytes, as the byte display and the byte keys see
// it: the stream itself, what kind of terminal is at its other end, and the exchange about
// the terminal's cursor shape that the two share. Nothing else in the console sees bytes.
#ifndef ZELKORA_CONSOLE_BYTE_STREAM_H_
#define ZELKORA_CONSOLE_BYTE_STREAM_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "cells/charset.h"
#include "cells/key_decoder.h"
#include "cells/terminal_abilities.h"
#include "console/terminal.h"

namespace zelkora {

// How long the rest of a key's sequence may take after its Esc when the terminal names no
// other wait: terminals write a sequence in one go, so this only covers a slow link
// splitting it (curses programs wait as long by default over a network).
constexpr int DefaultEscapeWaitMs = 100;
// How long the answers to the cursor shape's question may take after it went out: the keys
// look for them no longer, and an end that waits for them waits no longer.
constexpr int AnswerWaitMs = 1000;

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  virtual void Write(std::string_view bytes) = 0;
  // Waits up to timeout_ms (-1: no limit) for input and appends what arrived to out.
  virtual ReadResult Read(std::string& out, int timeout_ms) = 0;
  // As Read, but takes at most `most` bytes and leaves the rest where it is. A stream that
  // cannot leave bytes unread (a test's) reads as Read does.
  virtual ReadResult ReadSome(std::string& out, int timeout_ms, std::size_t most) {
    (void)most;
    return Read(out, timeout_ms);
  }
  // Drops the type-ahead that the system still holds.
  virtual void DiscardInput() = 0;
  // Bytes that put the cursor and the colours where the screen model has them. A signal
  // that ends or stops the program sends them before the restore; the restore does not.
  virtual void KeepForSignalEnd(std::string_view bytes) { (void)bytes; }
  // The display is about to ask the terminal to mark pastes (mode_bytes.h's
  // PasteMarksOnBytes): every end from here on asks it to stop, and a continue after a stop
  // asks again.
  virtual void MarksPastes() {}
  // Milliseconds from any start, steady: what the wait for the terminal's answers is timed
  // by, so that tests give a clock of their own.
  virtual long long ClockMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

// The terminal at the stream's other end. The byte display and keys keep a reference: its
// owner keeps it as long as they live.
struct ByteTerminalKind {
  Charset Glyphs = Charset::Utf8;
  TerminalAbilities Abilities;
  bool OutputIsTerminal = false;           // a line end is CR LF there, LF in a file or a pipe
  int EscapeWaitMs = DefaultEscapeWaitMs;  // the wait for the rest of a sequence after an Esc
};

// The terminal's own cursor shape, given back at the end: the byte display asks once, with
// the first frame, and the byte keys hand on the answers that come back among the keys.
// This one asks nothing; a backend that asks gives its own.
class CursorShapeExchange {
 public:
  virtual ~CursorShapeExchange() = default;

  // Once: the question to send with the first frame (cursor_bytes.h's CursorShapeQuery), or
  // nothing where this terminal is not asked.
  std::string_view Ask() {
    if (asked_) return {};
    asked_ = true;
    question_ = Question();
    return question_;
  }
  // A question went out: its answers are to be taken from among the keys.
  bool Asked() const { return !question_.empty(); }
  // One answer taken from among the keys.
  virtual void Answered(const TerminalAnswer& answer) { (void)answer; }
  // The renderer set a shape: the end must give the terminal's own back.
  virtual void ShapeChanged() {}

 protected:
  virtual std::string_view Question() { return {}; }

 private:
  bool asked_ = false;
  std::string_view question_;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_BYTE_STREAM_H_
