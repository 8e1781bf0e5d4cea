// The 80 x 25 cell model drawn as an SVG picture, as a PC's VGA text mode shows it: 16
// colours of the VGA palette, the code page 437 glyphs as Unicode text in a monospace font,
// and the cursor in its shape. The output depends on the cells alone: integer coordinates,
// no locale, the same bytes for the same screen, so the pictures can be compared as files.
#ifndef ZELKORA_TOOLS_SCREEN_SVG_H_
#define ZELKORA_TOOLS_SCREEN_SVG_H_

#include <string>
#include <string_view>

#include "cells/text_screen.h"

namespace zelkora {

// One cell is CellWidth x CellHeight pixels, the picture 80 x 25 cells. The font size is
// chosen so that the usual monospace fonts advance by about one cell width.
constexpr int CellWidth = 12;
constexpr int CellHeight = 24;
constexpr int FontSize = 20;

// The picture of the screen with its cursor (none while it is hidden). Backgrounds other
// than black are one rectangle per run of a row; the glyphs are one <text> per run of cells
// of one foreground colour, blanks inside it kept, blanks around it left out, each glyph
// placed at its cell. Colours 16 to 31 (blinking) are shown in their steady colour. The
// title names the picture.
std::string ScreenSvg(const TextScreen& screen, std::string_view title);

}  // namespace zelkora

#endif  // ZELKORA_TOOLS_SCREEN_SVG_H_
