// How glyphs go out and how 8-bit input reads, chosen once by the terminal backend.
#ifndef ZELKORA_CONSOLE_CHARSET_H_
#define ZELKORA_CONSOLE_CHARSET_H_

namespace zelkora {

// UTF-8 with modern SGR, or raw code page 437 bytes with BBS-safe SGR
// (ZELKORA_CHARSET=cp437). It also decides how 8 and 127 read.
enum class Charset { Utf8, Cp437 };

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CHARSET_H_
