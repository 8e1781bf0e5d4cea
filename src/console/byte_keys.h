// The keys of a byte stream: the terminal's bytes through the byte decoder. A lone Esc is
// told from the start of a sequence by a short wait for its next byte
// (Terminal::EscapeWaitMs).
#ifndef ZELKORA_CONSOLE_BYTE_KEYS_H_
#define ZELKORA_CONSOLE_BYTE_KEYS_H_

#include <string>
#include <vector>

#include "cells/key_decoder.h"
#include "console/key_source.h"
#include "console/terminal.h"

namespace zelkora {

class ByteKeys final : public KeySource {
 public:
  explicit ByteKeys(Terminal& terminal);

  ReadResult Read(std::vector<KeyPress>& keys, int timeout_ms) override;
  bool Pending() const override { return decoder_.Pending(); }
  int PendingWaitMs() const override { return terminal_.EscapeWaitMs(); }
  void Finish(std::vector<KeyPress>& keys) override;
  void Discard() override;
  void AwaitAnswers() override { decoder_.AwaitAnswers(); }

 private:
  void Drain(std::vector<KeyPress>& keys);

  Terminal& terminal_;
  KeyDecoder decoder_;
  std::string bytes_;  // of one read
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_BYTE_KEYS_H_
