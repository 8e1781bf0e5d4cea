// A pure, incremental decoder from terminal bytes to keys: xterm, VTE, tmux, Linux console,
// PuTTY and SyncTERM forms, UTF-8 text mapped back to code page 437. Time is the caller's:
// after an Esc with nothing behind it, the caller waits briefly and then calls Expire.
#ifndef ZELKORA_CONSOLE_KEY_DECODER_H_
#define ZELKORA_CONSOLE_KEY_DECODER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "console/keys.h"
#include "console/terminal.h"

namespace zelkora {

class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset = Charset::Utf8);

  // Takes one byte; returns the keys it completes (none, one, or two when a broken
  // sequence is followed by a byte that starts something new).
  void Feed(std::uint8_t byte);
  // The next completed key, if any.
  std::optional<KeyPress> Next();
  // True while a partial sequence waits for more bytes.
  bool Pending() const;
  // Settles a partial sequence when no more bytes came: a lone Esc, or an unknown key.
  void Expire();
  void Reset();

 private:
  Charset charset_;
  std::string partial_;
  std::string ready_;  // placeholder storage owned by the implementation
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_KEY_DECODER_H_
