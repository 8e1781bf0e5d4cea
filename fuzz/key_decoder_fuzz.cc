// The key decoder over arbitrary byte streams. The first byte picks the charset (bit 0 set:
// code page 437); in the rest, 0xFF followed by 0xFF feeds the byte 0xFF, and 0xFF followed by
// any other byte (or last) is a pause after which the caller's timer runs out: Expire.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cells/key_decoder.h"
#include "cells/keys.h"
#include "fuzz_check.h"

namespace zelkora {
namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t PauseMark = 0xFF;
// A sequence may be cut once it grows this long; the byte that cuts it is decoded anew.
constexpr int LongestSequence = 32;

void CheckKey(const KeyPress& key) {
  if (key.Kind == Key::Char) FuzzCheck(key.Code != 0, "a typed character of code 0");
  if (key.Kind == Key::Function) {
    FuzzCheck(key.Code >= 1 && key.Code <= 12, "a function key outside F1 to F12");
  }
  FuzzCheck(key.Kind != Key::Break, "Ctrl-Break decoded from bytes");
}

// Feeds the stream once and returns every key, checking the decoder's promises on the way.
std::vector<KeyPress> Decode(KeyDecoder& decoder, const std::uint8_t* data, std::size_t size) {
  std::vector<KeyPress> keys;
  std::size_t bytes_fed = 0;
  std::string fed;         // the bytes fed, pauses left out
  bool in_escape = false;  // an ESC began the partial sequence, and nothing settled it yet
  int bytes_since_esc = 0;

  auto expire = [&] {
    const std::size_t before = keys.size();
    decoder.Expire();
    while (auto key = decoder.Next()) keys.push_back(*key);
    FuzzCheck(!decoder.Pending(), "a partial sequence left after Expire");
    for (std::size_t i = before; i < keys.size(); ++i) {
      CheckKey(keys[i]);
      FuzzCheck(keys[i].Kind != Key::Char, "Expire settled a sequence as a typed character");
    }
    in_escape = false;
  };

  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t byte = data[i];
    if (byte == PauseMark) {
      if (i + 1 < size && data[i + 1] == PauseMark) {
        ++i;
      } else {
        ++i;
        expire();
        continue;
      }
    }
    const std::size_t before = keys.size();
    decoder.Feed(byte);
    ++bytes_fed;
    fed.push_back(static_cast<char>(byte));
    bytes_since_esc = byte == Esc ? 1 : bytes_since_esc + 1;
    while (auto key = decoder.Next()) keys.push_back(*key);
    const std::size_t made = keys.size() - before;
    FuzzCheck(made <= 2, "one byte completed more than two keys");
    for (std::size_t k = before; k < keys.size(); ++k) {
      CheckKey(keys[k]);
      if (in_escape && keys[k].Kind == Key::Char) {
        // Only the byte that cut the sequence short may come out as text, after the
        // sequence's own key: a C0 control, a byte outside ASCII, or one past the length cap.
        FuzzCheck(k == keys.size() - 1 && k > before, "text before the end of an escape sequence");
        FuzzCheck(byte < 0x20 || byte >= 0x7F || bytes_since_esc > LongestSequence,
                  "a printable byte inside an escape sequence typed as text");
      }
    }
    in_escape = decoder.Pending() && (byte == Esc || (in_escape && made == 0));
  }
  expire();
  FuzzCheck(!decoder.Next().has_value(), "a key left after the queue was drained");
  FuzzCheck(keys.size() <= bytes_fed, "more keys than bytes fed");
  // A device attributes answer (CSI ? ... c) is taken whole and is no key.
  std::size_t answers = 0;
  while (decoder.NextAnswer()) ++answers;
  // Nor are a paste's markers (CSI 200 ~ and CSI 201 ~).
  const bool marked =
      fed.find("\x1b[200~") != std::string::npos || fed.find("\x1b[201~") != std::string::npos;
  FuzzCheck(bytes_fed == 0 || !keys.empty() || answers > 0 || marked,
            "bytes fed without any key, answer or paste marker coming out");
  return keys;
}

}  // namespace
}  // namespace zelkora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelkora;
  if (size == 0) return 0;
  const Charset charset = (data[0] & 1) != 0 ? Charset::Cp437 : Charset::Utf8;
  KeyDecoder decoder(charset);
  const std::vector<KeyPress> first = Decode(decoder, data + 1, size - 1);
  // Reset must give back a decoder that behaves as a new one.
  decoder.Reset();
  const std::vector<KeyPress> again = Decode(decoder, data + 1, size - 1);
  FuzzCheck(first == again, "the same bytes decoded differently after Reset");
  return 0;
}
