// A fixed screen text with its place and colours, the row type of every screen's table.
// A text placed at column Centred goes through CentredPrint; any other at its row and
// column through Print, or PrintLine when EndLine is set.
#ifndef ZELKORA_CELLS_PLACED_TEXT_H_
#define ZELKORA_CELLS_PLACED_TEXT_H_

#include <string_view>

namespace zelkora {

class TextScreen;

constexpr int Centred = 0;

struct PlacedText {
  int Row;
  int Col;
  int Fg;
  int Bg;
  std::string_view Text;
  bool EndLine = false;
};

// SetColours to the text's colours, then places and prints it.
void DrawText(TextScreen& screen, const PlacedText& text);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_PLACED_TEXT_H_
