// Cell diff to terminal bytes. Positions are absolute (CSI row;col H) because terminals
// disagree on wrapping at column 80, and colours are explicit because the user's default
// colours are unknown.
#include "console/renderer.h"

#include <algorithm>

#include "console/cursor_bytes.h"
#include "console/glyph_bytes.h"

namespace zelkora {
namespace {

// The PC palette numbers its bits blue, green, red; SGR numbers them red, green, blue.
int AnsiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

struct Pen {
  int Fg;  // 0 to 15
  int Bg;  // 0 to 15 in UTF-8 mode, 0 to 7 in code page 437 mode
};

// Blinking foregrounds 16 to 31 show steady; code page 437 terminals (ANSI-BBS clients)
// have no bright backgrounds, so 8 to 15 fall back to 0 to 7 there.
Pen PenOf(const Cell& cell, Charset charset) {
  return {cell.Fg & 15, charset == Charset::Cp437 ? cell.Bg & 7 : cell.Bg & 15};
}

void AppendNumber(std::string& out, int number) {
  if (number >= 100) out += static_cast<char>('0' + number / 100);
  if (number >= 10) out += static_cast<char>('0' + number / 10 % 10);
  out += static_cast<char>('0' + number % 10);
}

void AppendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

int FgCode(int fg) {
  return fg < 8 ? 30 + AnsiColour(fg) : 90 + AnsiColour(fg - 8);
}
int BgCode(int bg) {
  return bg < 8 ? 40 + AnsiColour(bg) : 100 + AnsiColour(bg - 8);
}

// UTF-8 terminals: only the part of the pen that changed, 90-97 for bright foregrounds.
// Code page 437 terminals: ANSI-BBS clients may lack 90-97 and SGR 22, so every change
// restates the whole pen from a reset, with bold for the bright foregrounds.
void AppendPen(std::string& out, const Pen& pen, RenderState& state, Charset charset) {
  const bool fg_changed = state.Fg != pen.Fg;
  const bool bg_changed = state.Bg != pen.Bg;
  if (!fg_changed && !bg_changed) return;
  out += "\x1b[";
  if (charset == Charset::Cp437) {
    out += pen.Fg >= 8 ? "0;1;" : "0;";
    AppendNumber(out, 30 + AnsiColour(pen.Fg & 7));
    out += ';';
    AppendNumber(out, BgCode(pen.Bg));
  } else {
    if (fg_changed) AppendNumber(out, FgCode(pen.Fg));
    if (fg_changed && bg_changed) out += ';';
    if (bg_changed) AppendNumber(out, BgCode(pen.Bg));
  }
  out += 'm';
  state.Fg = pen.Fg;
  state.Bg = pen.Bg;
}

void WriteCell(std::string& out, const TextScreen& screen, RenderState& state, int row, int column,
               Charset charset) {
  const Cell& cell = screen.At(row, column);
  AppendPen(out, PenOf(cell, charset), state, charset);
  out += GlyphBytes(cell.Code, charset);
  state.Shown[TextScreen::Index(row, column)] = cell;
  if (column < ScreenColumns) {
    state.Row = row;
    state.Column = column + 1;
  } else {
    // Terminals differ after column 80 (wrap at once, pending wrap, wider screen).
    state.Row = 0;
    state.Column = 0;
  }
}

}  // namespace

std::string RenderChanges(const TextScreen& screen, RenderState& state, Charset charset,
                          int visible_rows, const TerminalAbilities& abilities) {
  visible_rows = std::clamp(visible_rows, 0, ScreenRows);
  if (state.VisibleRows != visible_rows) state.Valid = false;
  if (!state.Valid) {
    // Nothing is known: not the cursor, not the pen, not the cursor's looks either.
    state.Row = 0;
    state.Column = 0;
    state.Fg = -1;
    state.Bg = -1;
    state.CursorKnown = false;
    state.Shape = CursorShape::Hidden;
  }
  std::string out;

  // A cursor on a row the terminal does not have stays hidden rather than misplaced.
  const bool show_cursor = screen.Cursor != CursorShape::Hidden && screen.Row() <= visible_rows;
  // A paint from nothing known hides the cursor first, so that it is not seen running
  // over the cells.
  if ((!show_cursor || !state.Valid) && (!state.CursorKnown || state.CursorVisible)) {
    out += "\x1b[?25l";
    state.CursorKnown = true;
    state.CursorVisible = false;
  }

  for (int row = 1; row <= visible_rows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const int index = TextScreen::Index(row, column);
      // If no change, do not draw.
      if (state.Valid && state.Shown[index] == screen.AllCells()[index]) continue;
      if (state.Row != row || state.Column != column) AppendCursorPosition(out, row, column);
      WriteCell(out, screen, state, row, column, charset);
    }
  }
  state.Valid = true;
  state.VisibleRows = visible_rows;

  if (show_cursor) {
    // A wrap-pending cursor is shown on column 80, where the PC shows it.
    const int row = screen.Row();
    const int column = screen.Column();
    if (state.Row != row || state.Column != column) {
      AppendCursorPosition(out, row, column);
      state.Row = row;
      state.Column = column;
    }
    if (state.Shape != screen.Cursor) {
      out += CursorShapeBytes(screen.Cursor, abilities);
      state.Shape = screen.Cursor;
    }
    if (!state.CursorKnown || !state.CursorVisible) {
      out += "\x1b[?25h";
      state.CursorKnown = true;
      state.CursorVisible = true;
    }
  }
  return out;
}

std::string ColoursSequence(int fg, int bg, Charset charset) {
  Cell cell;
  cell.Fg = static_cast<std::uint8_t>(fg);
  cell.Bg = static_cast<std::uint8_t>(bg);
  RenderState unknown;
  std::string out;
  AppendPen(out, PenOf(cell, charset), unknown, charset);
  return out;
}

std::size_t RenderYardstick(const Cells& shown, const Cells& next, Charset charset,
                            int visible_rows) {
  // Counted from the sequences' shapes, not by the code above, so that a wasteful encoder
  // cannot raise its own yardstick.
  auto digits = [](int number) { return std::to_string(number).size(); };
  visible_rows = std::clamp(visible_rows, 0, ScreenRows);
  std::size_t bytes = 0;
  int fg = -1;
  int bg = -1;
  for (int row = 1; row <= visible_rows; ++row) {
    bool previous_changed = false;
    for (int column = 1; column <= ScreenColumns; ++column) {
      const int index = TextScreen::Index(row, column);
      const Cell& cell = next[index];
      const bool changed = !(shown[index] == cell);
      if (changed) {
        if (!previous_changed) bytes += 4 + digits(row) + digits(column);  // ESC [ r ; c H
        const Pen pen = PenOf(cell, charset);
        if (charset == Charset::Cp437 && (pen.Fg != fg || pen.Bg != bg)) {
          bytes += pen.Fg >= 8 ? 12 : 10;  // ESC [ 0 ; 1 ; 3 x ; 4 x m
        } else if (charset != Charset::Cp437 && (pen.Fg != fg || pen.Bg != bg)) {
          bytes += 3;  // ESC [ ... m
          if (pen.Fg != fg) bytes += 2;
          if (pen.Bg != bg) bytes += pen.Bg >= 8 ? 3 : 2;
          if (pen.Fg != fg && pen.Bg != bg) bytes += 1;
        }
        fg = pen.Fg;
        bg = pen.Bg;
        bytes += GlyphBytes(cell.Code, charset).size();
      }
      previous_changed = changed;
    }
  }
  return bytes;
}

}  // namespace zelkora
