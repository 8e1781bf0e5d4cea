// The keys of a byte stream: the terminal's bytes through the byte decoder. A lone Esc is
// told from the start of a sequence by a short wait for its next byte
// (ByteTerminalKind::EscapeWaitMs). The answers to the cursor shape's question are taken
// from among the keys once it went out, and handed to the exchange.
#ifndef ZELKORA_CONSOLE_BYTE_KEYS_H_
#define ZELKORA_CONSOLE_BYTE_KEYS_H_

#include <string>
#include <vector>

#include "cells/key_decoder.h"
#include "console/byte_stream.h"
#include "console/key_source.h"

namespace zelkora {

class ByteKeys final : public KeySource {
 public:
  ByteKeys(ByteStream& stream, const ByteTerminalKind& kind, CursorShapeExchange& shape);

  ReadResult Read(std::vector<KeyPress>& keys, int timeout_ms) override;
  bool Pending() const override { return decoder_.Pending(); }
  int PendingWaitMs() const override { return kind_.EscapeWaitMs; }
  void Finish(std::vector<KeyPress>& keys) override;
  void Discard() override;
  void TakeOnlyLastKeys() override { last_keys_ = true; }

 private:
  void Drain(std::vector<KeyPress>& keys);

  ByteStream& stream_;
  const ByteTerminalKind& kind_;
  CursorShapeExchange& shape_;
  bool answers_awaited_ = false;  // the decoder knows of the question
  long long asked_at_ms_ = 0;     // when it went out (the first read after it)
  bool answers_late_ = false;     // their time ran out
  bool last_keys_ = false;        // TakeOnlyLastKeys
  bool key_came_ = false;         // since the last read that waited
  KeyDecoder decoder_;
  std::string bytes_;  // of one read
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_BYTE_KEYS_H_
