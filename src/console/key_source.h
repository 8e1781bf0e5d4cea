// Where a console's keys come from: the byte decoder over a byte stream (ByteKeys), or a
// console that reports whole keys (the Windows console's key records), which gives key
// values straight away. The backend gives one at its start; the keyboard never asks which.
#ifndef ZELKORA_CONSOLE_KEY_SOURCE_H_
#define ZELKORA_CONSOLE_KEY_SOURCE_H_

#include <vector>

#include "cells/keys.h"
#include "console/terminal.h"

namespace zelkora {

class KeySource {
 public:
  virtual ~KeySource() = default;

  // Waits up to timeout_ms (-1: no limit) for input and appends the keys it completes
  // (Key::Modifier for Shift, Ctrl or Alt pressed alone). Input: input came, whether it
  // completed a key or not.
  virtual ReadResult Read(std::vector<KeyPress>& keys, int timeout_ms) = 0;
  // A key begun and not finished: an Esc that may start a sequence.
  virtual bool Pending() const { return false; }
  // How long the rest of a pending key may take.
  virtual int PendingWaitMs() const { return 0; }
  // Finishes a pending key as it stands: its wait ran out, or the input ended.
  virtual void Finish(std::vector<KeyPress>& keys) { (void)keys; }
  // Drops a pending key and the type-ahead that the system still holds.
  virtual void Discard() = 0;
  // The keys from here on are the run's last input: each read takes at most one byte, and a
  // read that does not wait takes nothing once a key came, so that what is typed behind
  // the last key stays for the shell. A console of whole keys has nothing to leave.
  virtual void TakeOnlyLastKeys() {}
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_KEY_SOURCE_H_
