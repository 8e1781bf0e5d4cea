#include "console/byte_keys.h"

#include <cstdint>

namespace zelkora {

ByteKeys::ByteKeys(ByteStream& stream, const ByteTerminalKind& kind, CursorShapeExchange& shape)
    : stream_(stream), kind_(kind), shape_(shape), decoder_(kind.Glyphs) {}

ReadResult ByteKeys::Read(std::vector<KeyPress>& keys, int timeout_ms) {
  if (!answers_awaited_ && shape_.Asked()) {
    answers_awaited_ = true;
    decoder_.AwaitAnswers();
  }
  bytes_.clear();
  ReadResult result = stream_.Read(bytes_, timeout_ms);
  for (char byte : bytes_) decoder_.Feed(static_cast<std::uint8_t>(byte));
  Drain(keys);
  return result;
}

void ByteKeys::Finish(std::vector<KeyPress>& keys) {
  decoder_.Expire();
  Drain(keys);
}

void ByteKeys::Discard() {
  decoder_.Reset();
  stream_.DiscardInput();
}

void ByteKeys::Drain(std::vector<KeyPress>& keys) {
  while (std::optional<KeyPress> key = decoder_.Next()) keys.push_back(*key);
  while (std::optional<TerminalAnswer> answer = decoder_.NextAnswer()) shape_.Answered(*answer);
}

}  // namespace zelkora
