// Placeholder until the decoder lands.
#include "console/key_decoder.h"

namespace zelkora {
KeyDecoder::KeyDecoder(Charset charset) : charset_(charset) {}
void KeyDecoder::Feed(std::uint8_t) {}
std::optional<KeyPress> KeyDecoder::Next() { return std::nullopt; }
bool KeyDecoder::Pending() const { return false; }
void KeyDecoder::Expire() {}
void KeyDecoder::Reset() {}
}  // namespace zelkora
