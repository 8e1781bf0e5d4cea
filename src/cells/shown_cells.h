// What a terminal or a console is known to show of the cell model, which the byte renderer
// and the cell painter both keep: the cells, and the rows they cover. Valid false: nothing
// is known, paint everything.
#ifndef ZELKORA_CELLS_SHOWN_CELLS_H_
#define ZELKORA_CELLS_SHOWN_CELLS_H_

#include <algorithm>

#include "cells/text_screen.h"

namespace zelkora {

struct ShownCells {
  Cells Shown{};
  bool Valid = false;
  int VisibleRows = 0;  // rows that Shown covers; another count paints everything again

  // The rows a paint of visible_rows covers, within the screen; a count other than the
  // last paint's makes what is known invalid.
  int Begin(int visible_rows) {
    visible_rows = std::clamp(visible_rows, 0, ScreenRows);
    if (VisibleRows != visible_rows) Valid = false;
    return visible_rows;
  }
  // After a paint of those rows: Shown is what the window holds.
  void Painted(int visible_rows) {
    Valid = true;
    VisibleRows = visible_rows;
  }
};

}  // namespace zelkora

#endif  // ZELKORA_CELLS_SHOWN_CELLS_H_
