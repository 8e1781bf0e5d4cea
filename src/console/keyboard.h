// The keyboard queue: bytes from the terminal decoded into keys, taken in the order typed.
// A lone Esc is told from the start of a sequence by a short wait for the next byte
// (Terminal::EscapeWaitMs), made only when no byte is buffered; nothing read is ever
// dropped except by Clear and DropBefore.
#ifndef ZELKORA_CONSOLE_KEYBOARD_H_
#define ZELKORA_CONSOLE_KEYBOARD_H_

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "cells/key_decoder.h"
#include "cells/keys.h"
#include "console/terminal.h"

namespace zelkora {

class Keyboard {
 public:
  explicit Keyboard(Terminal& terminal);

  // Moves every key that the terminal holds now into the queue, without waiting.
  void Poll();
  // Waits up to timeout_ms (-1: no limit) until at least one more key is queued (or a
  // modifier on its own is pressed). Returns
  // early, with nothing new, when a signal woke the terminal. False at the end of input
  // when nothing new was queued. It reads before it polls, so that a signal's wake-up
  // cannot be taken by a poll and lost: callers poll and look at the flags first.
  bool WaitMore(int timeout_ms);

  // Presses of Shift, Ctrl or Alt on their own read so far (never queued as keys).
  std::size_t ModifierPresses() const { return modifier_presses_; }

  bool Empty() const { return queue_.empty(); }
  std::size_t Size() const { return queue_.size(); }
  KeyPress Pop();
  // When a key of this kind is queued, drops the keys before the first one and says so.
  bool DropBefore(Key kind);
  // Whether a key of this kind is queued at or after position first.
  bool HasAfter(std::size_t first, Key kind) const;
  // Finishes a partial sequence (a lone Esc, say) as WaitMore would, so that it is counted
  // among the queued keys; waits only for the rest of that sequence.
  void Settle();
  // Drops the queued keys, the decoder's partial sequence and the system's type-ahead.
  void Clear();
  // The input has ended and every key before the end has been queued.
  bool AtEnd() const { return at_end_; }
  // The terminal was asked for its cursor shape: its answers are taken from among the keys
  // and handed to the terminal.
  void AwaitAnswers() { decoder_.AwaitAnswers(); }

 private:
  // Terminal::Read, or ReadKeys for a console that reports keys: those go to the queue.
  ReadResult ReadInput(std::string& bytes, int timeout_ms);
  // Feeds bytes to the decoder and queues what it completes.
  void Take(const std::string& bytes);
  void Drain();
  void Ended();
  // Settles a partial sequence: waits briefly for its next byte, else expires it.
  void SettlePartial();

  Terminal& terminal_;
  KeyDecoder decoder_;
  std::deque<KeyPress> queue_;
  std::vector<KeyPress> reported_;  // keys of one ReadKeys
  std::size_t modifier_presses_ = 0;
  bool at_end_ = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_KEYBOARD_H_
