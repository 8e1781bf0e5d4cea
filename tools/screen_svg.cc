#include "tools/screen_svg.h"

#include <cstdint>

#include "cells/cp437.h"

namespace zelkora {
namespace {

// The VGA text mode's palette (brown is 6, not dark yellow).
constexpr std::string_view VgaColours[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr int Width = ScreenColumns * CellWidth;
constexpr int Height = ScreenRows * CellHeight;
// From a cell's top to the text's baseline: the box-drawing glyphs, which reach from the
// font's descent to above its capitals, then fill the cell.
constexpr int Baseline = 19;

std::string_view Colour(int palette) {
  return VgaColours[palette & 15];
}

// Codes 0, 32 and 255 show nothing.
bool Blank(std::uint8_t code) {
  return code == 0 || code == 32 || code == 255;
}

// std::to_string of an int never groups digits or follows the locale.
std::string Number(int value) {
  return std::to_string(value);
}

void AppendEscaped(std::string& out, std::string_view glyph) {
  if (glyph == "&") {
    out += "&amp;";
  } else if (glyph == "<") {
    out += "&lt;";
  } else if (glyph == ">") {
    out += "&gt;";
  } else {
    out += glyph;
  }
}

void Rect(std::string& out, int x, int y, int width, int height, std::string_view fill) {
  out += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
         "\" height=\"" + Number(height) + "\" fill=\"";
  out += fill;
  out += "\"/>\n";
}

void Backgrounds(std::string& out, const TextScreen& screen, int row) {
  for (int column = 1; column <= ScreenColumns;) {
    const int bg = screen.At(row, column).Bg & 15;
    int end = column;
    while (end < ScreenColumns && (screen.At(row, end + 1).Bg & 15) == bg) ++end;
    if (bg != 0) {
      Rect(out, (column - 1) * CellWidth, (row - 1) * CellHeight, (end - column + 1) * CellWidth,
           CellHeight, Colour(bg));
    }
    column = end + 1;
  }
}

void Glyphs(std::string& out, const TextScreen& screen, int row) {
  for (int column = 1; column <= ScreenColumns;) {
    const Cell& first = screen.At(row, column);
    if (Blank(first.Code)) {
      ++column;
      continue;
    }
    // The run takes blanks of any colour, and stops before the next glyph of another one.
    int last = column;
    for (int next = column + 1; next <= ScreenColumns; ++next) {
      const Cell& cell = screen.At(row, next);
      if (Blank(cell.Code)) continue;
      if ((cell.Fg & 15) != (first.Fg & 15)) break;
      last = next;
    }
    // Every glyph gets its cell's x: a font whose advance is not the cell width (most
    // monospace fonts at this size) and a renderer that ignores textLength still line up.
    out += "<text x=\"";
    for (int c = column; c <= last; ++c) {
      if (c > column) out += ' ';
      out += Number((c - 1) * CellWidth);
    }
    out += "\" y=\"" + Number((row - 1) * CellHeight + Baseline) + "\" fill=\"";
    out += Colour(first.Fg);
    out += "\" xml:space=\"preserve\">";
    for (int c = column; c <= last; ++c) {
      const std::uint8_t code = screen.At(row, c).Code;
      AppendEscaped(out, Blank(code) ? " " : GlyphUtf8(code));
    }
    out += "</text>\n";
    column = last + 1;
  }
}

void Cursor(std::string& out, const TextScreen& screen) {
  if (screen.Cursor == CursorShape::Hidden) return;
  // A PC cursor takes the colour of the glyph under it: an underline in the bottom scan
  // lines while overwriting, the lower half of the cell while inserting.
  const bool underline = screen.Cursor == CursorShape::Underline;
  const int height = underline ? CellHeight / 8 : CellHeight / 2;
  const int bottom = screen.Row() * CellHeight - (underline ? 1 : 0);
  Rect(out, (screen.Column() - 1) * CellWidth, bottom - height, CellWidth, height,
       Colour(screen.At(screen.Row(), screen.Column()).Fg));
}

}  // namespace

std::string ScreenSvg(const TextScreen& screen, std::string_view title) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Number(Width) + "\" height=\"" + Number(Height) + "\" viewBox=\"0 0 " + Number(Width) + " " +
      Number(Height) +
      "\" font-family=\"'DejaVu Sans Mono', Consolas, 'Courier New', monospace\" font-size=\"" +
      Number(FontSize) + "\">\n<title>";
  for (char c : title) AppendEscaped(out, std::string_view(&c, 1));
  out += "</title>\n";
  Rect(out, 0, 0, Width, Height, Colour(0));
  for (int row = 1; row <= ScreenRows; ++row) Backgrounds(out, screen, row);
  for (int row = 1; row <= ScreenRows; ++row) Glyphs(out, screen, row);
  Cursor(out, screen);
  out += "</svg>\n";
  return out;
}

}  // namespace zelkora
