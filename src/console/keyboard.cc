#include "console/keyboard.h"

#include <algorithm>

namespace zelkora {

Keyboard::Keyboard(Terminal& terminal) : terminal_(terminal), decoder_(terminal.Glyphs()) {}

void Keyboard::Poll() {
  std::string bytes;
  while (!at_end_) {
    bytes.clear();
    ReadResult result = ReadInput(bytes, 0);
    if (result == ReadResult::Ended) {
      Ended();
      break;
    }
    if (result == ReadResult::Idle) break;
    Take(bytes);
  }
}

bool Keyboard::WaitMore(int timeout_ms) {
  std::size_t before = queue_.size();
  std::size_t modifiers = modifier_presses_;
  std::string bytes;
  while (queue_.size() == before && modifier_presses_ == modifiers && !at_end_) {
    if (decoder_.Pending()) {
      SettlePartial();
      continue;
    }
    bytes.clear();
    ReadResult result = ReadInput(bytes, timeout_ms);
    if (result == ReadResult::Ended) {
      Ended();
      break;
    }
    if (result == ReadResult::Idle) return true;  // timed out, or a signal woke the wait
    Take(bytes);
    Poll();
    if (timeout_ms >= 0 && !decoder_.Pending()) break;
  }
  return queue_.size() > before || !at_end_;
}

void Keyboard::Settle() {
  while (decoder_.Pending() && !at_end_) SettlePartial();
}

KeyPress Keyboard::Pop() {
  KeyPress key = queue_.front();
  queue_.pop_front();
  return key;
}

bool Keyboard::DropBefore(Key kind) {
  auto found = std::find_if(queue_.begin(), queue_.end(),
                            [kind](const KeyPress& key) { return key.Kind == kind; });
  if (found == queue_.end()) return false;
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
  decoder_.Reset();
  terminal_.DiscardInput();
}

ReadResult Keyboard::ReadInput(std::string& bytes, int timeout_ms) {
  if (!terminal_.ReportsKeys()) return terminal_.Read(bytes, timeout_ms);
  reported_.clear();
  ReadResult result = terminal_.ReadKeys(reported_, timeout_ms);
  for (const KeyPress& key : reported_) {
    if (key.Kind == Key::Modifier) {
      ++modifier_presses_;
    } else {
      queue_.push_back(key);
    }
  }
  return result;
}

void Keyboard::Take(const std::string& bytes) {
  for (char byte : bytes) decoder_.Feed(static_cast<std::uint8_t>(byte));
  Drain();
}

void Keyboard::Drain() {
  while (std::optional<KeyPress> key = decoder_.Next()) queue_.push_back(*key);
  while (std::optional<TerminalAnswer> answer = decoder_.NextAnswer()) {
    switch (answer->Answered) {
      case TerminalAnswer::Kind::Shape:
        terminal_.CursorShapeAnswered(answer->Shape);
        break;
      case TerminalAnswer::Kind::NoShape:
        terminal_.CursorShapeAnswered(std::nullopt);
        break;
      case TerminalAnswer::Kind::Attributes:
        terminal_.AttributesAnswered();
        break;
    }
  }
}

void Keyboard::Ended() {
  at_end_ = true;
  decoder_.Expire();  // no more bytes will finish it
  Drain();
}

void Keyboard::SettlePartial() {
  std::string bytes;
  ReadResult result = ReadInput(bytes, terminal_.EscapeWaitMs());
  if (result == ReadResult::Ended) {
    Ended();
    return;
  }
  if (result == ReadResult::Idle) {
    decoder_.Expire();
    Drain();
  } else {
    Take(bytes);
  }
}

}  // namespace zelkora
