// The keyboard queue: the keys of a key source, taken in the order typed. A key the source
// has begun (a lone Esc) waits briefly for its rest (KeySource::PendingWaitMs), only when
// nothing else is buffered; nothing read is ever dropped except by Clear and DropBefore.
#ifndef ZELKORA_CONSOLE_KEYBOARD_H_
#define ZELKORA_CONSOLE_KEYBOARD_H_

#include <cstddef>
#include <deque>
#include <vector>

#include "cells/keys.h"
#include "console/key_source.h"

namespace zelkora {

class Keyboard {
 public:
  explicit Keyboard(KeySource& source);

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
  // Drops the queued keys, the source's partial key and the system's type-ahead.
  void Clear();
  // The input has ended and every key before the end has been queued.
  bool AtEnd() const { return at_end_; }

 private:
  // One read of the source; the keys it completes go to the queue.
  ReadResult ReadInput(int timeout_ms);
  void Queue();
  void Ended();
  // Settles a partial key: waits briefly for its rest, else finishes it as it stands.
  void SettlePartial();

  KeySource& source_;
  std::deque<KeyPress> queue_;
  std::vector<KeyPress> read_;  // keys of one read
  std::size_t modifier_presses_ = 0;
  bool at_end_ = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_KEYBOARD_H_
