// Conversions at the edge of a system whose calls take UTF-16 (Windows): paths and the
// command line's words are UTF-8 in the program. Pure.
#ifndef ZELKORA_CELLS_UTF16_H_
#define ZELKORA_CELLS_UTF16_H_

#include <string>
#include <string_view>

namespace zelkora {

// Invalid UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate)
// becomes U+FFFD, one per byte that cannot start a character.
std::u16string Utf16FromUtf8(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_UTF16_H_
