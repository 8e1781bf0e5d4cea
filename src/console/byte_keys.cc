#include "console/byte_keys.h"

#include <cstdint>

namespace zelkora {

ByteKeys::ByteKeys(ByteStream& stream, const ByteTerminalKind& kind, CursorShapeExchange& shape)
    : stream_(stream), kind_(kind), shape_(shape), decoder_(kind.Glyphs) {}

ReadResult ByteKeys::Read(std::vector<KeyPress>& keys, int timeout_ms) {
  if (!answers_awaited_ && shape_.Asked()) {
    answers_awaited_ = true;
    asked_at_ms_ = stream_.ClockMs();
    decoder_.AwaitAnswers();
  }
  bytes_.clear();
  if (last_keys_ && timeout_ms == 0 && key_came_) return ReadResult::Idle;
  if (timeout_ms != 0) key_came_ = false;
  ReadResult result =
      last_keys_ ? stream_.ReadSome(bytes_, timeout_ms, 1) : stream_.Read(bytes_, timeout_ms);
  // Bytes that came a second or more after the question hold no answer: a terminal that
  // answers does so at once, and one that never does must not have its keys taken.
  if (answers_awaited_ && !answers_late_ && stream_.ClockMs() - asked_at_ms_ >= AnswerWaitMs) {
    answers_late_ = true;
    decoder_.StopAwaitingAnswers();
  }
  for (char byte : bytes_) decoder_.Feed(static_cast<std::uint8_t>(byte));
  Drain(keys);
  return result;
}

void ByteKeys::Finish(std::vector<KeyPress>& keys) {
  // Expire comes first, so that Drain can pick up whatever key the partial sequence settles into.
  decoder_.Expire();
  Drain(keys);
}

void ByteKeys::Discard() {
  decoder_.Reset();
  stream_.DiscardInput();
}

void ByteKeys::Drain(std::vector<KeyPress>& keys) {
  while (std::optional<KeyPress> key = decoder_.Next()) {
    keys.push_back(*key);
    key_came_ = true;
  }
  while (std::optional<TerminalAnswer> answer = decoder_.NextAnswer()) shape_.Answered(*answer);
}

}  // namespace zelkora
