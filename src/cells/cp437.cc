// Code page 437 <-> Unicode, as the IBM PC draws it in text mode.
#include "cells/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zelkora {
namespace {

// Codes 1-31 and 127 are the PC's graphic symbols; 128-255 as the cp437 codec maps them.
// Code 0 draws blank on the VGA, so it is sent as U+0020 rather than U+0000.
constexpr std::array<char32_t, 256> CodePoints = {
    /*   0 */ 0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //  ☺☻♥♦♣♠•
    /*   8 */ 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘○◙♂♀♪♫☼
    /*  16 */ 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ►◄↕‼¶§▬↨
    /*  24 */ 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑↓→←∟↔▲▼
    /*  32 */ 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //  !"#$%&'
    /*  40 */ 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // ()*+,-./
    /*  48 */ 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 01234567
    /*  56 */ 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 89:;<=>?
    /*  64 */ 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // @ABCDEFG
    /*  72 */ 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // HIJKLMNO
    /*  80 */ 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // PQRSTUVW
    /*  88 */ 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // XYZ[\]^_
    /*  96 */ 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // `abcdefg
    /* 104 */ 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // hijklmno
    /* 112 */ 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // pqrstuvw
    /* 120 */ 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // xyz{|}~⌂
    /* 128 */ 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Çüéâäàåç
    /* 136 */ 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // êëèïîìÄÅ
    /* 144 */ 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // ÉæÆôöòûù
    /* 152 */ 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿÖÜ¢£¥₧ƒ
    /* 160 */ 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // áíóúñÑªº
    /* 168 */ 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿⌐¬½¼¡«»
    /* 176 */ 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░▒▓│┤╡╢╖
    /* 184 */ 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕╣║╗╝╜╛┐
    /* 192 */ 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └┴┬├─┼╞╟
    /* 200 */ 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚╔╩╦╠═╬╧
    /* 208 */ 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨╤╥╙╘╒╓╫
    /* 216 */ 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪┘┌█▄▌▐▀
    /* 224 */ 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // αßΓπΣσµτ
    /* 232 */ 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // ΦΘΩδ∞φε∩
    /* 240 */ 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡±≥≤⌠⌡÷≈
    /* 248 */ 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // °∙·√ⁿ²■
};

// Three bytes are enough because no entry of CodePoints reaches 0x10000. Size says how many of
// them count; the rest stay zero and are not a terminator.
struct Utf8Glyph {
  std::array<char, 3> Bytes{};
  std::uint8_t Size = 0;
};

// Takes code points below 0x10000 only: there is no four-byte form, so a larger value in the table
// would need a new branch and a longer Bytes.
constexpr Utf8Glyph EncodeUtf8(char32_t cp) {
  Utf8Glyph glyph;
  if (cp < 0x80) {
    glyph.Bytes[0] = static_cast<char>(cp);
    glyph.Size = 1;
  } else if (cp < 0x800) {
    // U+00E9 (code 130): 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9.
    glyph.Bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    glyph.Bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    glyph.Size = 2;
  } else {
    // U+2588 (code 219) splits into 0x2, 0x16 and 0x08, which become 0xE2 0x96 0x88.
    glyph.Bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    glyph.Bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    glyph.Bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    glyph.Size = 3;
  }
  return glyph;
}

// Encodes the whole table at compile time, so that GlyphUtf8 is a plain lookup with nothing to
// build or allocate at run time.
constexpr std::array<Utf8Glyph, 256> MakeUtf8Glyphs() {
  std::array<Utf8Glyph, 256> glyphs{};
  for (std::size_t code = 0; code < glyphs.size(); ++code)
    glyphs[code] = EncodeUtf8(CodePoints[code]);
  return glyphs;
}

// GlyphUtf8 returns views into this array; its static lifetime keeps them valid for the whole run.
constexpr std::array<Utf8Glyph, 256> Utf8Glyphs = MakeUtf8Glyphs();

// Code points 1 to 255 sorted for the way back. Code 0 is left out: U+0020 belongs to 32.
using Reverse = std::pair<char32_t, std::uint8_t>;

// Turns the table round into pairs of code point and code. The code point comes first because
// pairs compare by their first member, which is the order CodeForCodePoint searches by.
constexpr std::array<Reverse, 255> MakeReverse() {
  std::array<Reverse, 255> reverse{};
  // Starting at 1 keeps U+0020 from appearing twice, which would fail the uniqueness check below
  // and make a blank read back as 0. Code n goes to slot n - 1, so the 255 slots are filled
  // exactly.
  for (std::size_t code = 1; code < 256; ++code) {
    reverse[code - 1] = {CodePoints[code], static_cast<std::uint8_t>(code)};
  }
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}

constexpr std::array<Reverse, 255> ReverseMap = MakeReverse();

// An entry dropped from the table would still compile, with later ones moved down and a zero at
// the end; these fixed points, the last entry among them, catch such a shift.
static_assert(CodePoints[32] == U' ' && CodePoints[251] == U'\u221A' &&
              CodePoints[255] == U'\u00A0');
// The map is sorted, so equal code points would be neighbours and one pass finds them. A duplicate
// would leave the higher of its two codes unreachable from CodeForCodePoint.
static_assert(std::adjacent_find(ReverseMap.begin(), ReverseMap.end(),
                                 [](const Reverse& a, const Reverse& b) {
                                   return a.first == b.first;
                                 }) == ReverseMap.end(),
              "every glyph belongs to one code");

}  // namespace

char32_t GlyphCodePoint(std::uint8_t code) {
  return CodePoints[code];
}

// The view's length must be used: a three-byte glyph fills Bytes, with no zero after it.
std::string_view GlyphUtf8(std::uint8_t code) {
  const Utf8Glyph& glyph = Utf8Glyphs[code];
  return {glyph.Bytes.data(), glyph.Size};
}

std::optional<std::uint8_t> CodeForCodePoint(char32_t cp) {
  // Code 0 is lower than any stored code, so the search lands on the pair for cp itself if there
  // is one: U+221A finds 251.
  auto found = std::lower_bound(ReverseMap.begin(), ReverseMap.end(), Reverse{cp, 0});
  // The end is tested first because a code point above the highest glyph, U+266B, has no pair to
  // look at. Any other missing one lands on its next higher neighbour: U+20AC stops at U+2190 and
  // is turned away by the comparison.
  if (found == ReverseMap.end() || found->first != cp) return std::nullopt;
  return found->second;
}

}  // namespace zelkora
