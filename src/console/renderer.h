// The diff from what the terminal shows to what the cell model holds: only changed cells,
// with absolute cursor positions and explicit colours, built in memory for one write.
#ifndef ZELKORA_CONSOLE_RENDERER_H_
#define ZELKORA_CONSOLE_RENDERER_H_

#include <string>

#include "console/terminal.h"
#include "console/text_screen.h"

namespace zelkora {

// What the terminal is known to show. Valid false: nothing is known, paint everything.
struct RenderState {
  Cells Shown{};
  bool Valid = false;
  int Row = 0;  // the terminal's cursor, 0 when unknown (after column 80, for instance)
  int Column = 0;
  int Fg = -1;  // the pen last sent, -1 when unknown
  int Bg = -1;
  CursorShape Cursor = CursorShape::Hidden;
  bool CursorKnown = false;
};

// The bytes that bring the terminal from state to screen (cells of the first visible_rows
// rows, then the cursor: placed and shown in its shape, or hidden), and updates state.
std::string RenderChanges(const TextScreen& screen, RenderState& state, Charset charset,
                          int visible_rows = 25);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_RENDERER_H_
