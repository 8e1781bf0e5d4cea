// The 16 colours of the PC text palette, by their numbers. Foregrounds take all sixteen
// (16 more blinks), backgrounds the first eight.
#ifndef ZELKORA_CELLS_COLOURS_H_
#define ZELKORA_CELLS_COLOURS_H_

namespace zelkora {

enum PcColour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  BrightWhite = 15,
};

}  // namespace zelkora

#endif  // ZELKORA_CELLS_COLOURS_H_
