// Two yardsticks for the renderer, computed from the cell model's frames by code of their
// own (none of the renderer's), so that a wasteful renderer cannot lower them:
// - Floor: the glyph bytes of the non-blank cells that change. No encoder sends less.
// - ReferenceEncoder: a searching encoder with every command the terminal allows: ED, EL
//   and ECH where it erases in the current colours, CR, BS, LF, CUF and CUB, rewriting
//   cells that are already right, and the shortest pens (a blank needs its background
//   only). Its bytes are real: the bench checks them in libvterm after every frame.
// Both judge a blank cell by its glyph and background only, and every other cell by glyph,
// foreground and background. Header only.
#ifndef ZELKORA_BENCH_REFERENCE_ENCODER_H_
#define ZELKORA_BENCH_REFERENCE_ENCODER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cells/charset.h"
#include "cells/glyph_bytes.h"
#include "cells/terminal_abilities.h"
#include "cells/text_screen.h"

namespace zelkora::bench {

// A cell as the terminal shows it: the glyph's bytes and the colours that can be seen.
struct Look {
  std::string_view Glyph;
  int Fg = -1;  // -1 for a blank
  int Bg = -1;
  bool Blank() const { return Glyph == " "; }
  friend bool operator==(const Look& a, const Look& b) {
    return a.Glyph == b.Glyph && a.Fg == b.Fg && a.Bg == b.Bg;
  }
};

inline Look LookOfCell(const Cell& cell, Charset charset) {
  Look look;
  look.Glyph = GlyphBytes(cell.Code, charset);
  look.Bg = charset == Charset::Cp437 ? cell.Bg & 7 : cell.Bg & 15;
  look.Fg = look.Blank() ? -1 : cell.Fg & 15;
  return look;
}

using Frame = std::array<Look, ScreenRows * ScreenColumns>;

inline Frame FrameOf(const TextScreen& screen, Charset charset) {
  Frame frame;
  for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
    frame[static_cast<std::size_t>(i)] =
        LookOfCell(screen.AllCells()[static_cast<std::size_t>(i)], charset);
  }
  return frame;
}

// The glyph bytes of the non-blank cells that differ between the two frames; every cell
// counts when nothing was shown before.
inline std::size_t Floor(const Frame* shown, const Frame& next) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (next[i].Blank() || (shown != nullptr && (*shown)[i] == next[i])) continue;
    bytes += next[i].Glyph.size();
  }
  return bytes;
}

class ReferenceEncoder {
 public:
  ReferenceEncoder(Charset charset, TerminalAbilities abilities)
      : charset_(charset),
        erase_(abilities.BackColourErase || charset == Charset::Cp437),
        ech_(erase_ && abilities.EraseCharacters && charset != Charset::Cp437) {}

  // The bytes from the last frame to this one: cells, then the cursor, then the bells.
  std::string Encode(const TextScreen& screen, int bells) {
    const Frame next = FrameOf(screen, charset_);
    const bool visible = screen.Cursor != CursorShape::Hidden;
    std::string out;
    // Nothing is watched by a cursor while everything is painted.
    if ((!visible || !known_) && cursor_visible_ != 0) {
      out += "\x1b[?25l";
      cursor_visible_ = 0;
    }
    Term best = term_;
    std::string best_cells;
    bool have = false;
    if (known_) {
      Term term = term_;
      best_cells = Cells(term, next);
      best = term;
      have = true;
    }
    // A clear in each background that blank cells have: the window's outside needs one
    // ED at the first frame in any case.
    std::array<bool, 16> backgrounds{};
    for (const Look& look : next) {
      if (look.Blank()) backgrounds[static_cast<std::size_t>(look.Bg)] = true;
    }
    if (!known_ && std::find(backgrounds.begin(), backgrounds.end(), true) == backgrounds.end()) {
      backgrounds[0] = true;  // no blank cell: the first frame still clears the window
    }
    if (!known_ && !erase_) {
      Term term = term_;
      std::string cells = "\x1b[2J";
      term.Shown.fill(Look{"", -2, -2});  // unknown: every cell is sent
      cells += Cells(term, next);
      best_cells = cells;
      best = term;
      have = true;
    }
    for (int bg = 0; bg < 16 && erase_; ++bg) {
      if (!backgrounds[static_cast<std::size_t>(bg)]) continue;
      Term term = term_;
      std::string cells;
      BlankPen(term, cells, bg, -1);
      cells += "\x1b[2J";
      term.Shown.fill(Look{" ", -1, bg});
      if (charset_ == Charset::Cp437) term.Row = 0;  // ANSI.SYS homes the cursor on ED
      cells += Cells(term, next);
      if (!have || cells.size() < best_cells.size()) {
        best_cells = cells;
        best = term;
        have = true;
      }
    }
    out += best_cells;
    term_ = best;
    known_ = true;
    if (visible) {
      MoveTo(term_, screen.Row(), screen.Column(), out);
      if (shape_ != screen.Cursor) {
        out += screen.Cursor == CursorShape::Underline ? "\x1b[4 q" : "\x1b[2 q";
        shape_ = screen.Cursor;
      }
      if (cursor_visible_ != 1) {
        out += "\x1b[?25h";
        cursor_visible_ = 1;
      }
    }
    out.append(static_cast<std::size_t>(bells), '\a');
    return out;
  }

 private:
  struct Term {
    Frame Shown{};
    int Row = 0;  // 0: unknown
    int Column = 0;
    int Fg = -1;  // -1: unknown
    int Bg = -1;
  };

  static std::string Number(int n) { return std::to_string(n); }
  // Appends, not operator+ chains: g++ 12 warns falsely (-Wrestrict, GCC bug 105329) on them.
  static std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
  }
  static int Index(int row, int column) { return (row - 1) * ScreenColumns + column - 1; }

  // Rows 1 to 25, each the cheapest of: no EL, or EL in any background that a blank cell
  // after it has, from the first change or from where any blank run begins.
  std::string Cells(Term& term, const Frame& next) const {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row) {
      bool changed = false;
      for (int column = 1; column <= ScreenColumns && !changed; ++column) {
        changed = !(term.Shown[static_cast<std::size_t>(Index(row, column))] ==
                    next[static_cast<std::size_t>(Index(row, column))]);
      }
      if (!changed) continue;
      Term best = term;
      std::string best_out = Row(best, next, row, 0, 0);
      int first = 1;
      while (term.Shown[static_cast<std::size_t>(Index(row, first))] ==
             next[static_cast<std::size_t>(Index(row, first))]) {
        ++first;
      }
      for (int from = 1; from <= ScreenColumns && erase_; ++from) {
        const Look& look = next[static_cast<std::size_t>(Index(row, from))];
        const bool run_start =
            look.Blank() &&
            (from == 1 || !(next[static_cast<std::size_t>(Index(row, from - 1))] == look));
        if (from != first && !run_start) continue;
        std::array<bool, 16> backgrounds{};
        for (int column = from; column <= ScreenColumns; ++column) {
          const Look& look = next[static_cast<std::size_t>(Index(row, column))];
          if (look.Blank()) backgrounds[static_cast<std::size_t>(look.Bg)] = true;
        }
        for (int bg = 0; bg < 16; ++bg) {
          if (!backgrounds[static_cast<std::size_t>(bg)]) continue;
          Term trial = term;
          std::string trial_out = Row(trial, next, row, from, bg);
          if (trial_out.size() < best_out.size()) {
            best_out = trial_out;
            best = trial;
          }
        }
      }
      out += best_out;
      term = best;
    }
    return out;
  }

  // One row after an EL from column `from` (0: none): cells from left to right; at each
  // blank run ECH and writing are both tried against the rest of the row.
  std::string Row(Term& term, const Frame& next, int row, int from, int bg) const {
    std::string out;
    if (from > 0) {
      MoveTo(term, row, from, out);
      BlankPen(term, out, bg, Ahead(term, next, row, from, bg));
      out += "\x1b[K";
      for (int column = from; column <= ScreenColumns; ++column) {
        term.Shown[static_cast<std::size_t>(Index(row, column))] = Look{" ", -1, bg};
      }
    }
    out += Rest(term, next, row, 1, 0);
    return out;
  }

  // The row's changes from column on. ECH pays only over four blanks or more; at each such
  // run both ways are tried to the end of the row, down to a depth of four runs.
  std::string Rest(Term& term, const Frame& next, int row, int column, int depth) const {
    std::string out;
    for (; column <= ScreenColumns; ++column) {
      const Look& look = next[static_cast<std::size_t>(Index(row, column))];
      if (term.Shown[static_cast<std::size_t>(Index(row, column))] == look) continue;
      if (ech_ && look.Blank()) {
        int last = column;
        for (int c = column + 1;
             c <= ScreenColumns && next[static_cast<std::size_t>(Index(row, c))] == look; ++c) {
          if (!(term.Shown[static_cast<std::size_t>(Index(row, c))] == look)) last = c;
        }
        if (last - column + 1 >= 4 && depth < 4) {
          Term erased = term;
          std::string with = out;
          MoveTo(erased, row, column, with);
          BlankPen(erased, with, look.Bg, -1);
          with += Cat({"\x1b[", Number(last - column + 1), "X"});
          for (int c = column; c <= last; ++c) {
            erased.Shown[static_cast<std::size_t>(Index(row, c))] = look;
          }
          with += Rest(erased, next, row, last + 1, depth + 1);
          Term written = term;
          std::string without = out;
          for (int c = column; c <= last; ++c) {
            if (!(written.Shown[static_cast<std::size_t>(Index(row, c))] == look)) {
              Write(written, next, row, c, without);
            }
          }
          without += Rest(written, next, row, last + 1, depth + 1);
          if (with.size() < without.size()) {
            term = erased;
            return with;
          }
          term = written;
          return without;
        }
      }
      Write(term, next, row, column, out);
    }
    return out;
  }

  void Write(Term& term, const Frame& next, int row, int column, std::string& out) const {
    const Look& look = next[static_cast<std::size_t>(Index(row, column))];
    MoveTo(term, row, column, out);
    if (look.Blank()) {
      BlankPen(term, out, look.Bg, Ahead(term, next, row, column + 1, look.Bg));
    } else {
      GlyphPen(term, out, look.Fg, look.Bg);
    }
    out += look.Glyph;
    term.Shown[static_cast<std::size_t>(Index(row, column))] = look;
    if (column == ScreenColumns) {
      term.Row = 0;  // terminals differ after column 80
    } else {
      term.Column = column + 1;
    }
  }

  // The foreground of the next glyph to change on the row, when it stands on bg.
  int Ahead(const Term& term, const Frame& next, int row, int column, int bg) const {
    for (; column <= ScreenColumns; ++column) {
      const Look& look = next[static_cast<std::size_t>(Index(row, column))];
      if (look.Blank() || term.Shown[static_cast<std::size_t>(Index(row, column))] == look) {
        continue;
      }
      return look.Bg == bg ? look.Fg : -1;
    }
    return -1;
  }

  std::string Sgr(int fg, int bg, bool with_fg, bool with_bg) const {
    auto colour = [](int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); };
    if (charset_ == Charset::Cp437) {
      return Cat({"\x1b[0;", fg >= 8 ? "1;" : "", Number(30 + colour(fg & 7)), ";",
                  Number(40 + colour(bg & 7)), "m"});
    }
    std::string sgr = "\x1b[";
    if (with_fg) sgr += Number(fg < 8 ? 30 + colour(fg) : 90 + colour(fg - 8));
    if (with_fg && with_bg) sgr += ";";
    if (with_bg) sgr += Number(bg < 8 ? 40 + colour(bg) : 100 + colour(bg - 8));
    sgr += 'm';
    return sgr;
  }
  void GlyphPen(Term& term, std::string& out, int fg, int bg) const {
    if (term.Fg == fg && term.Bg == bg) return;
    out += Sgr(fg, bg, term.Fg != fg, term.Bg != bg);
    term.Fg = fg;
    term.Bg = bg;
  }
  void BlankPen(Term& term, std::string& out, int bg, int ahead) const {
    if (term.Bg == bg) return;
    int fg = term.Fg;
    if (ahead >= 0) fg = ahead;
    if (charset_ == Charset::Cp437 && fg < 0) fg = 7;
    out += Sgr(fg, bg, charset_ == Charset::Cp437 || fg != term.Fg, true);
    term.Fg = fg;
    term.Bg = bg;
  }

  // The shortest of: an absolute position, CUF, CUB, BS, CR, LF from column 1, and the
  // right cells in between written again.
  void MoveTo(Term& term, int row, int column, std::string& out) const {
    if (term.Row == row && term.Column == column) return;
    std::vector<std::string> ways;
    std::string absolute = "\x1b[";
    if (row > 1 || (charset_ == Charset::Cp437 && column > 1)) absolute += Number(row);
    if (column > 1) absolute += Cat({";", Number(column)});
    absolute += 'H';
    ways.push_back(absolute);
    if (term.Row > 0) {
      auto across = [&](int from, std::string prefix) {
        if (column == from) {
          ways.push_back(prefix);
        } else if (column > from) {
          ways.push_back(
              Cat({prefix, "\x1b[", column - from > 1 ? Number(column - from) : "", "C"}));
          std::string again = prefix;
          bool right = true;
          for (int c = from; c < column && right; ++c) {
            const Look& look = term.Shown[static_cast<std::size_t>(Index(row, c))];
            right =
                look.Bg == term.Bg && (look.Blank() || look.Fg == term.Fg) && !look.Glyph.empty();
            again += look.Glyph;
          }
          if (right) ways.push_back(again);
        }
      };
      if (term.Row == row) {
        across(term.Column, "");
        if (column < term.Column) {
          ways.push_back(std::string(static_cast<std::size_t>(term.Column - column), '\b'));
          ways.push_back(Cat({"\x1b[", Number(term.Column - column), "D"}));
        }
        across(1, "\r");
      } else if (row > term.Row) {
        across(1, Cat({term.Column == 1 ? "" : "\r",
                       std::string(static_cast<std::size_t>(row - term.Row), '\n')}));
      }
    }
    out += *std::min_element(
        ways.begin(), ways.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    term.Row = row;
    term.Column = column;
  }

  Charset charset_;
  bool erase_;
  bool ech_;
  Term term_;
  bool known_ = false;
  int cursor_visible_ = -1;  // -1 unknown
  CursorShape shape_ = CursorShape::Hidden;
};

}  // namespace zelkora::bench

#endif  // ZELKORA_BENCH_REFERENCE_ENCODER_H_
