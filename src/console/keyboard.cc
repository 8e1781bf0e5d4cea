/*
 * Queues the keys of one source and tracks whether its input has ended. Each read passes through
 * ReadInput, whose keys Queue sorts into real keys and a count of lone modifiers. Once at_end_ is
 * set, Poll, WaitMore and Settle read no more.
 */
#include "console/keyboard.h"

#include <algorithm>

namespace zelkora {

Keyboard::Keyboard(KeySource& source) : source_(source) {}

void Keyboard::Poll() {
  while (!at_end_) {
    ReadResult result = ReadInput(0);
    if (result == ReadResult::Ended) {
      Ended();
      break;
    }
    if (result == ReadResult::Idle) break;
  }
}

bool Keyboard::WaitMore(int timeout_ms) {
  std::size_t before = queue_.size();
  std::size_t modifiers = modifier_presses_;
  while (queue_.size() == before && modifier_presses_ == modifiers && !at_end_) {
    // A begun key gets its own short wait, even when timeout_ms is -1.
    if (source_.Pending()) {
      SettlePartial();
      continue;
    }
    ReadResult result = ReadInput(timeout_ms);
    if (result == ReadResult::Ended) {
      Ended();
      break;
    }
    if (result == ReadResult::Idle) return true;  // timed out, or a signal woke the wait
    Poll();
    if (timeout_ms >= 0 && !source_.Pending()) break;
  }
  // If the end of input finishes a pending key, the size goes from 0 to 1 and this is true; the
  // next call gives false.
  return queue_.size() > before || !at_end_;
}

void Keyboard::Settle() {
  while (source_.Pending() && !at_end_) SettlePartial();
}

// The queue must not be empty: front has no check.
KeyPress Keyboard::Pop() {
  KeyPress key = queue_.front();
  queue_.pop_front();
  return key;
}

bool Keyboard::DropBefore(Key kind) {
  auto found = std::find_if(queue_.begin(), queue_.end(),
                            [kind](const KeyPress& key) { return key.Kind == kind; });
  if (found == queue_.end()) return false;
  // The found key stays: A, B, Ctrl-C becomes Ctrl-C alone, ready for Pop.
  queue_.erase(queue_.begin(), found);
  return true;
}

bool Keyboard::HasAfter(std::size_t first, Key kind) const {
  for (std::size_t i = first; i < queue_.size(); ++i) {
    if (queue_[i].Kind == kind) return true;
  }
  return false;
}

void Keyboard::Clear() {
  queue_.clear();
  source_.Discard();
}

ReadResult Keyboard::ReadInput(int timeout_ms) {
  read_.clear();
  ReadResult result = source_.Read(read_, timeout_ms);
  Queue();
  return result;
}

void Keyboard::Queue() {
  for (const KeyPress& key : read_) {
    if (key.Kind == Key::Modifier) {
      ++modifier_presses_;
    } else {
      queue_.push_back(key);
    }
  }
}

void Keyboard::Ended() {
  at_end_ = true;
  // ReadInput has already queued these keys; left in, they would be queued twice.
  read_.clear();
  source_.Finish(read_);  // no more input will finish it
  Queue();
}

void Keyboard::SettlePartial() {
  ReadResult result = ReadInput(source_.PendingWaitMs());
  if (result == ReadResult::Ended) {
    Ended();
    return;
  }
  // When bytes came instead, the key may still be pending, and the callers' loops come back for
  // it.
  if (result == ReadResult::Idle) {
    read_.clear();
    source_.Finish(read_);
    Queue();
  }
}

}  // namespace zelkora
