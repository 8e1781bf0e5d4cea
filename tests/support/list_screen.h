// A screen of the program's kind for renderer tests and benchmarks: a title bar, a
// two-column list with marks, hint rows and a prompt. One fixture, so the benchmark's byte
// figures are measured on the same screen the tests check.
#ifndef ZELKORA_SUPPORT_LIST_SCREEN_H_
#define ZELKORA_SUPPORT_LIST_SCREEN_H_

#include <string>

#include "cells/text_screen.h"

namespace zelkora {

// Ends with the prompt in 14 on 0 and the answer colours, 15 on 0, in force.
inline void DrawListScreen(TextScreen& screen) {
  screen.SetColours(7, 0);
  screen.ClearScreen();
  screen.SetColours(15, 1);
  screen.Print(Blanks(80));
  screen.CentredPrint(1, "Door Selection");
  for (int item = 1; item <= 27; ++item) {
    const int row = 3 + (item - 1) % 14;
    const int column = item <= 14 ? 2 : 42;
    screen.MoveCursor(row, column);
    screen.SetColours(11, 0);
    // Appends, not operator+: g++ 12 at -O3 warns falsely (-Wrestrict) on that chain.
    std::string text = item < 10 ? " " : "";
    text += std::to_string(item);
    text += ". Door number ";
    text += std::to_string(item * 37 % 100);
    screen.Print(text);
    if (item % 3 == 0) {
      screen.SetColours(14, 0);
      screen.Print(" \xFB");
    }
  }
  screen.SetColours(13, 0);
  screen.CentredPrint(19, "Type a number to add or remove a door, X when done, @ to quit");
  screen.SetColours(14, 1);
  screen.MoveCursor(24, 1);
  screen.Print(Blanks(80));
  screen.CentredPrint(24, "Enter number:");
  screen.SetColours(14, 0);
  screen.MoveCursor(21, 3);
  screen.Print("Your choice: ");
  screen.SetColours(15, 0);
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_LIST_SCREEN_H_
