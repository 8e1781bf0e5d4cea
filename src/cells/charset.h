// How glyphs go out and how 8-bit input reads, chosen once by the terminal backend.
#ifndef ZELKORA_CELLS_CHARSET_H_
#define ZELKORA_CELLS_CHARSET_H_

namespace zelkora {

// Utf8: UTF-8 glyphs with modern SGR. Cp437: raw code page 437 bytes with BBS-safe SGR,
// and 127 reads as Del, 8 as Backspace. Ascii: a terminal in a locale that is not UTF-8;
// glyphs outside printable ASCII go out as ASCII stand-ins, and input bytes 128 to 255
// read as Latin-1.
enum class Charset { Utf8, Cp437, Ascii };

}  // namespace zelkora

#endif  // ZELKORA_CELLS_CHARSET_H_
