/*
 * Turns the terminal's bytes into key presses, and picks out the terminal's own answers, which
 * share the stream, to hand them back to it; Read and Finish both end by draining the decoder, so
 * nothing complete stays in it.
 */
#include "console/byte_keys.h"

#include <cstdint>

namespace zelkora {

ByteKeys::ByteKeys(Terminal& terminal) : terminal_(terminal), decoder_(terminal.Glyphs()) {}

ReadResult ByteKeys::Read(std::vector<KeyPress>& keys, int timeout_ms) {
  bytes_.clear();
  ReadResult result = terminal_.Read(bytes_, timeout_ms);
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
  terminal_.DiscardInput();
}

void ByteKeys::Drain(std::vector<KeyPress>& keys) {
  while (std::optional<KeyPress> key = decoder_.Next()) keys.push_back(*key);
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

}  // namespace zelkora
