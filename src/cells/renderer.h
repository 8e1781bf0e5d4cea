// The diff from what the terminal shows to what the cell model holds: only changed cells,
// with explicit colours, built in memory for one write. Moves are relative (CR, BS, LF, CUF)
// where that is shorter than an absolute position; where the terminal erases in the current
// colours, blank runs go out as ED, EL or ECH. A blank cell's look is its background alone.
// Invariant: no byte of a cell's content ever reaches the terminal as a control (C0, ESC,
// DEL); every colour is sent as an explicit palette colour, never as the default.
#ifndef ZELKORA_CELLS_RENDERER_H_
#define ZELKORA_CELLS_RENDERER_H_

#include <cstdint>
#include <string>

#include "cells/charset.h"
#include "cells/shown_cells.h"
#include "cells/terminal_abilities.h"
#include "cells/text_screen.h"

namespace zelkora {

// What the terminal is known to show. Shown holds each cell's look: the code the terminal
// shows (ShownCode), the foreground without blink (0 for a blank, whose foreground cannot
// be seen) and the background it shows.
struct RenderState : ShownCells {
  int Row = 0;  // the terminal's cursor, 0 when unknown (after column 80, for instance)
  int Column = 0;
  int Fg = -1;  // the pen last sent (as the terminal takes it), -1 when unknown
  int Bg = -1;
  bool CursorKnown = false;  // whether CursorVisible is known
  bool CursorVisible = false;
  CursorShape Shape = CursorShape::Hidden;  // the last shape sent; Hidden: none sent yet
};

// The bytes that bring the terminal from state to screen (cells of the first visible_rows
// rows, then the cursor: placed and shown in its shape, or hidden), and updates state.
// Painting everything starts with one ED, which also blanks the window beyond 80 x 25
// (larger_window: in the terminal's default colours, SGR 0, and never again until the next
// paint of everything). Erase commands inside the screen are used only where
// abilities.BackColourErase holds or in code page 437 mode (BBS terminals erase in the
// current colours), ED and EL only when the window is no larger than the screen; ECH only
// where abilities.EraseCharacters holds too, and never in code page 437 mode. With
// abilities.Monochrome no colour is sent: bright foregrounds are bold, cells on any
// background but black reverse video, written as blanks and never erased.
std::string RenderChanges(const TextScreen& screen, RenderState& state, Charset charset,
                          int visible_rows = 25, const TerminalAbilities& abilities = {},
                          bool larger_window = false);
// The pen fg on bg stated in full, as the renderer would send it from nothing known.
std::string ColoursSequence(int fg, int bg, Charset charset, bool monochrome = false);

// The background that most blank cells of the first `rows` rows have, a blank being a cell
// whose glyph shows as the blank 32 in this charset (ShownCode), the lowest on a tie; -1
// when none is blank. The paint from nothing erases in it.
int MostBlankBackground(const TextScreen& screen, int rows, Charset charset);

// The cursor to row and column (1-based), absolute: CUP.
std::string PositionSequence(int row, int column);
// A window cleared for a notice: the cursor hidden, light grey on black, the whole window
// erased in it (ED).
std::string NoticeClearSequence(Charset charset, bool monochrome = false);

// The code page 437 code whose glyph the terminal shows for a cell's code: 0 shows as the
// blank 32; in code page 437 mode the codes a BBS terminal may act on show a look-alike,
// in ASCII mode every glyph outside printable ASCII its stand-in.
std::uint8_t ShownCode(std::uint8_t code, Charset charset);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_RENDERER_H_
