// The diff from what the terminal shows to what the cell model holds: only changed cells,
// with absolute cursor positions and explicit colours, built in memory for one write.
// Invariant: no byte of a cell's content ever reaches the terminal as a control (C0, ESC,
// DEL); every colour is sent as an explicit palette colour, never as the default.
#ifndef ZELKORA_CONSOLE_RENDERER_H_
#define ZELKORA_CONSOLE_RENDERER_H_

#include <cstddef>
#include <string>

#include "console/charset.h"
#include "console/terminal_abilities.h"
#include "console/text_screen.h"

namespace zelkora {

// What the terminal is known to show. Valid false: nothing is known, paint everything.
struct RenderState {
  Cells Shown{};
  bool Valid = false;
  int VisibleRows = 0;  // rows that Shown covers; another count paints everything again
  int Row = 0;          // the terminal's cursor, 0 when unknown (after column 80, for instance)
  int Column = 0;
  int Fg = -1;  // the pen last sent (as the terminal takes it), -1 when unknown
  int Bg = -1;
  bool CursorKnown = false;  // whether CursorVisible is known
  bool CursorVisible = false;
  CursorShape Shape = CursorShape::Hidden;  // the last shape sent; Hidden: none sent yet
};

// The bytes that bring the terminal from state to screen (cells of the first visible_rows
// rows, then the cursor: placed and shown in its shape, or hidden), and updates state.
std::string RenderChanges(const TextScreen& screen, RenderState& state, Charset charset,
                          int visible_rows = 25, const TerminalAbilities& abilities = {});
// The pen fg on bg stated in full, as the renderer would send it from nothing known.
std::string ColoursSequence(int fg, int bg, Charset charset);

// The yardstick for a paint from shown to next: each changed cell's glyph bytes, plus the
// shortest pen change at each colour run and one cursor position at each run of changed
// cells (a row's first cell always needs one). Tests and benchmarks measure against it.
std::size_t RenderYardstick(const Cells& shown, const Cells& next, Charset charset,
                            int visible_rows = 25);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_RENDERER_H_
