/*
 * Turns one table row into calls on the screen; the row's colours are not put back afterwards.
 */
#include "cells/placed_text.h"

#include "cells/text_screen.h"

namespace zelkora {

void DrawText(TextScreen& screen, const PlacedText& text) {
  screen.SetColours(text.Fg, text.Bg);
  // Column 0 is tested before any move, and EndLine is ignored here.
  if (text.Col == Centred) {
    screen.CentredPrint(text.Row, text.Text);
    return;
  }
  screen.MoveCursor(text.Row, text.Col);
  if (text.EndLine) {
    screen.PrintLine(text.Text);
  } else {
    screen.Print(text.Text);
  }
}

}  // namespace zelkora
