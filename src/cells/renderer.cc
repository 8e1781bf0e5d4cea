// Cell diff to terminal bytes. Colours are explicit because the user's default colours are
// unknown; erase commands only where they erase in the current background. The cursor is
// forgotten after column 80 because terminals disagree on wrapping there. LF is sent only
// from column 1, so a terminal whose output still turns LF into CR LF lands in the same cell.
#include "cells/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cells/colours.h"
#include "cells/cp437.h"
#include "cells/cursor_bytes.h"
#include "cells/glyph_bytes.h"

namespace zelkora {
namespace {

constexpr std::uint8_t UnknownCode = 0;  // a look no cell has: ShownCode never gives 0
constexpr std::uint8_t Blank = ' ';
constexpr int Columns = ScreenColumns;
// ECH with a pen change and a move back costs at least five bytes: a shorter blank run is
// never worth erasing.
constexpr int ShortestEraseRun = 5;

// The PC palette numbers its bits blue, green, red; SGR numbers them red, green, blue.
int AnsiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}
int FgCode(int fg) {
  return fg < 8 ? 30 + AnsiColour(fg) : 90 + AnsiColour(fg - 8);
}
int BgCode(int bg) {
  return bg < 8 ? 40 + AnsiColour(bg) : 100 + AnsiColour(bg - 8);
}

// Where the writers below send their bytes: a string, or a ByteCount. It counts the bytes a writer
// appends instead of keeping them: a size is measured by running the very code that writes, never
// stated apart from it.
class ByteCount {
 public:
  void operator+=(char) { ++size_; }
  void operator+=(std::string_view bytes) { size_ += bytes.size(); }
  void append(std::size_t count, char) { size_ += count; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

template <typename Out>
void AppendNumber(Out& out, int number) {
  if (number >= 100) out += static_cast<char>('0' + number / 100);
  if (number >= 10) out += static_cast<char>('0' + number / 10 % 10);
  out += static_cast<char>('0' + number % 10);
}

// A count step (CSI n C, D or X) with a count of 1 left out; nothing for a count of 0.
template <typename Out>
void AppendStep(Out& out, int count, char final_byte) {
  if (count == 0) return;
  out += "\x1b[";
  if (count > 1) AppendNumber(out, count);
  out += final_byte;
}

int StepSize(int count) {
  ByteCount bytes;
  AppendStep(bytes, count, 'C');
  return static_cast<int>(bytes.size());
}

// Which of a few candidate ways to write the same change is the cheapest: the fewest bytes,
// the first on a tie. size_of(way) gives the bytes that way writes, measured by writing
// them, or -1 for a way that does not apply here; some way always applies.
template <typename SizeOf>
int Cheapest(int ways, SizeOf&& size_of) {
  int best = -1;
  long best_size = 0;
  for (int way = 0; way < ways; ++way) {
    const long size = size_of(way);
    if (size >= 0 && (best < 0 || size < best_size)) {
      best = way;
      best_size = size;
    }
  }
  return best;
}

// What the terminal takes from a cell: its glyph and colours, blinking foregrounds 16 to 31
// steady; code page 437 terminals (ANSI-BBS clients) have no bright backgrounds, so 8 to 15
// fall back to 0 to 7 there. Without colours a look has two pens of two values each: the
// foreground 1 for bold (a bright one), the background 1 for reverse video (any but black).
Cell LookOf(const Cell& cell, Charset charset, bool monochrome) {
  const std::uint8_t code = ShownCode(cell.Code, charset);
  auto fg = static_cast<std::uint8_t>(code == Blank ? 0 : cell.Fg & 15);
  auto bg = static_cast<std::uint8_t>(charset == Charset::Cp437 ? cell.Bg & 7 : cell.Bg & 15);
  if (monochrome) {
    fg = static_cast<std::uint8_t>(fg >= 8 ? 1 : 0);
    bg = static_cast<std::uint8_t>(bg != 0 ? 1 : 0);
  }
  return {code, fg, bg};
}

// The background most cells of the rectangle of looks (LookOf) have that show the blank,
// the lowest on a tie; -1 when none does.
int MostBlankIn(const Cells& looks, int top, int left, int bottom, int right) {
  std::array<int, 16> counts{};
  for (int row = top; row <= bottom; ++row) {
    const Cell* look_row = &looks[TextScreen::Index(row, 1)];
    for (int column = left; column <= right; ++column) {
      if (look_row[column - 1].Code == Blank) ++counts[look_row[column - 1].Bg];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? -1 : static_cast<int>(most - counts.begin());
}

// The pen a glyph in these colours is drawn with (any glyph: a blank's would drop its fg).
Cell GlyphLookOf(int fg, int bg, Charset charset, bool monochrome) {
  return LookOf(Cell{'x', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)}, charset,
                monochrome);
}

// The terminal's cursor and pen as the bytes so far leave them; 0 and -1 when unknown.
struct CursorAndPen {
  int Row = 0;
  int Column = 0;
  int Fg = -1;
  int Bg = -1;
};

// UTF-8 terminals: only the part of the pen that changed, 90-97 for bright foregrounds.
// Code page 437 terminals: ANSI-BBS clients may lack 90-97 and SGR 22, so every change
// restates the whole pen from a reset, with bold for the bright foregrounds. Without
// colours (a monochrome look, LookOf) the pen is restated from a reset too, with bold and
// reverse video only.
void AppendPen(CursorAndPen& head, std::string& out, int fg, int bg, Charset charset,
               bool monochrome) {
  const bool fg_changed = head.Fg != fg;
  const bool bg_changed = head.Bg != bg;
  if (!fg_changed && !bg_changed) return;
  out += "\x1b[";
  if (monochrome) {
    out += '0';
    if (fg != 0) out += ";1";
    if (bg != 0) out += ";7";
  } else if (charset == Charset::Cp437) {
    out += fg >= 8 ? "0;1;" : "0;";
    AppendNumber(out, 30 + AnsiColour(fg & 7));
    out += ';';
    AppendNumber(out, BgCode(bg));
  } else {
    if (fg_changed) AppendNumber(out, FgCode(fg));
    if (fg_changed && bg_changed) out += ';';
    if (bg_changed) AppendNumber(out, BgCode(bg));
  }
  out += 'm';
  head.Fg = fg;
  head.Bg = bg;
}

using RowCells = std::array<Cell, Columns>;

class Encoder {
 public:
  Encoder(const Cells& target, int rows, Charset charset, const TerminalAbilities& abilities,
          bool larger_window)
      : target_(target),
        rows_(rows),
        charset_(charset),
        monochrome_(abilities.Monochrome),
        larger_(larger_window),
        erase_(abilities.BackColourErase || charset == Charset::Cp437),
        whole_erase_(erase_ && !larger_window),
        ech_(erase_ && abilities.EraseCharacters && charset != Charset::Cp437) {}

  // Whether ED and EL may erase in the screen's colours: only where they reach no cell
  // outside the screen.
  bool ErasesWhole() const { return whole_erase_; }

  // One ED in a pen whose background most blank cells have, after which shown holds blank
  // cells of it; without erasing in the current colours, shown is unknown and all is sent.
  // In a window larger than the screen the ED blanks the cells outside it in the terminal's
  // default colours (SGR 0), and the screen's own cells are then sent one by one.
  void ClearAll(CursorAndPen& head, Cells& shown, std::string& out) const {
    if (!whole_erase_) {
      if (larger_) {
        out += "\x1b[0m";
        head.Fg = head.Bg = -1;
      }
      out += "\x1b[2J";  // without bce, in whatever colours the terminal erases in
      shown.fill(Cell{UnknownCode, 0, 0});
      if (charset_ == Charset::Cp437) head.Row = head.Column = 0;
      return;
    }
    // Reverse video need not survive an erase: without colours only plain cells are erased.
    const int bg = monochrome_ ? 0 : MostBlankBackground(1, 1, rows_, Columns);
    BlankPen(head, out, bg, FirstForeground(bg));
    out += "\x1b[2J";
    shown.fill(Cell{Blank, 0, static_cast<std::uint8_t>(bg)});
    // ANSI.SYS and its heirs home the cursor on ED, other terminals leave it.
    if (charset_ == Charset::Cp437) head.Row = head.Column = 0;
  }

  // Sends every row that differs, each in the cheapest of its ways (RowWays).
  void AppendChangedRows(CursorAndPen& head, Cells& shown, std::string& out) const {
    for (int row = 1; row <= rows_; ++row) {
      Cell* shown_row = &shown[TextScreen::Index(row, 1)];
      const Cell* target_row = TargetRow(row);
      if (std::memcmp(shown_row, target_row, sizeof(Cell) * Columns) == 0) continue;
      if (!whole_erase_) {
        EncodeRow(row, 0, 0, head, shown_row, out);
        continue;
      }
      RowWay ways[3];
      const int count = RowWays(row, shown_row, ways);
      if (count == 1) {
        EncodeRow(row, 0, 0, head, shown_row, out);
        continue;
      }
      // Each way written from the same start; the cheapest one's bytes and cells are kept.
      const int way = Cheapest(count, [&](int trial) {
        RowTrial& written = row_trials_[trial];
        written.At = head;
        std::copy_n(shown_row, Columns, written.Shown.begin());
        written.Bytes.clear();
        EncodeRow(row, ways[trial].From, ways[trial].Bg, written.At, written.Shown.data(),
                  written.Bytes);
        return static_cast<long>(written.Bytes.size());
      });
      const RowTrial& best = row_trials_[way];
      out += best.Bytes;
      head = best.At;
      std::copy(best.Shown.begin(), best.Shown.end(), shown_row);
    }
  }

  // The cheapest way from the head to row, column: none, relative moves, rewriting the
  // cells in between (already right and in the pen), or an absolute position.
  void Move(CursorAndPen& head, int row, int column, const Cell* shown_row,
            std::string& out) const {
    if (head.Row == row && head.Column == column) return;
    const int how = Cheapest(MoveWays, [&](int way) {
      ByteCount bytes;
      return WriteMove(way, head, row, column, shown_row, bytes) ? static_cast<long>(bytes.size())
                                                                 : -1L;
    });
    WriteMove(how, head, row, column, shown_row, out);
    head.Row = row;
    head.Column = column;
  }

  void Pen(CursorAndPen& head, std::string& out, int fg, int bg) const {
    AppendPen(head, out, fg, bg, charset_, monochrome_);
  }

 private:
  const Cell* TargetRow(int row) const { return &target_[TextScreen::Index(row, 1)]; }

  // The bytes of a look's code: the byte itself outside UTF-8 (ShownCode). Printable ASCII
  // is its own UTF-8: most cells skip the table.
  template <typename Out>
  void AppendGlyph(Out& out, std::uint8_t code) const {
    if (charset_ != Charset::Utf8 || (code >= 32 && code < 127)) {
      out += static_cast<char>(code);
    } else {
      out += GlyphUtf8(code);
    }
  }

  enum MoveWay { Absolute, Ahead, Back, Return, Down, MoveWays };
  // One way of a move from the head; false where it cannot get there.
  template <typename Out>
  bool WriteMove(int way, const CursorAndPen& head, int row, int column, const Cell* shown_row,
                 Out& out) const {
    switch (way) {
      case Absolute:
        AppendPosition(out, row, column);
        return true;
      case Ahead:
        if (head.Row != row || column <= head.Column) return false;
        Forward(head, row, head.Column, column, shown_row, out);
        return true;
      case Back:
        if (head.Row != row || column > head.Column) return false;
        if (head.Column - column <= StepSize(head.Column - column)) {
          out.append(static_cast<std::size_t>(head.Column - column), '\b');
        } else {
          AppendStep(out, head.Column - column, 'D');
        }
        return true;
      case Return:
        if (head.Row != row || column > head.Column) return false;
        out += '\r';
        Forward(head, row, 1, column, shown_row, out);
        return true;
      case Down:
        if (head.Row == 0 || row <= head.Row) return false;
        if (head.Column != 1) out += '\r';
        out.append(static_cast<std::size_t>(row - head.Row), '\n');
        Forward(head, row, 1, column, shown_row, out);
        return true;
    }
    return false;
  }

  // CSI row;col H with a 1 left out where terminals allow it (code page 437 clients may
  // not take an empty first parameter).
  template <typename Out>
  void AppendPosition(Out& out, int row, int column) const {
    out += "\x1b[";
    if (row > 1 || (column > 1 && charset_ == Charset::Cp437)) AppendNumber(out, row);
    if (column > 1) {
      out += ';';
      AppendNumber(out, column);
    }
    out += 'H';
  }

  // From column `from` to `to` on row: CUF, or the cells in between again when they are
  // right and in the head's pen and that is shorter. More than limit means "more than limit".
  int RewriteSize(const CursorAndPen& head, int row, int from, int to, const Cell* shown_row,
                  int limit) const {
    const Cell* target_row = TargetRow(row);
    int size = 0;
    for (int column = from; column < to; ++column) {
      const Cell& cell = target_row[column - 1];
      if (!(shown_row[column - 1] == cell) || cell.Bg != head.Bg ||
          (cell.Code != Blank && cell.Fg != head.Fg)) {
        return limit + 1;
      }
      ByteCount glyph;
      AppendGlyph(glyph, cell.Code);
      size += static_cast<int>(glyph.size());
      if (size > limit) return limit + 1;
    }
    return size;
  }
  template <typename Out>
  void Forward(const CursorAndPen& head, int row, int from, int to, const Cell* shown_row,
               Out& out) const {
    if (from == to) return;
    const int cuf = StepSize(to - from);
    if (RewriteSize(head, row, from, to, shown_row, cuf) < cuf) {
      const Cell* target_row = TargetRow(row);
      for (int column = from; column < to; ++column) AppendGlyph(out, target_row[column - 1].Code);
    } else {
      AppendStep(out, to - from, 'C');
    }
  }

  // A blank needs only its background. Where the pen changes anyway, the foreground of the
  // next glyph (ahead, -1 when none) comes along when that saves a change later.
  void BlankPen(CursorAndPen& head, std::string& out, int bg, int ahead) const {
    if (head.Bg == bg) return;
    if (monochrome_) {
      Pen(head, out, ahead >= 0 ? ahead : head.Fg >= 0 ? head.Fg : 0, bg);
    } else if (charset_ == Charset::Cp437) {
      Pen(head, out, ahead >= 0 ? ahead : head.Fg >= 0 ? head.Fg : LightGrey, bg);
    } else if (ahead >= 0 && ahead != head.Fg) {
      Pen(head, out, ahead, bg);
    } else {
      out += "\x1b[";
      AppendNumber(out, BgCode(bg));
      out += 'm';
      head.Bg = bg;
    }
  }

  // The foreground of the next changed glyph on the row from column on, when it stands on bg.
  int AheadForeground(int row, int column, int bg, const Cell* shown_row) const {
    const Cell* target_row = TargetRow(row);
    for (; column <= Columns; ++column) {
      const Cell& cell = target_row[column - 1];
      if (cell.Code == Blank || shown_row[column - 1] == cell) continue;
      return cell.Bg == bg ? cell.Fg : -1;
    }
    return -1;
  }
  int FirstForeground(int bg) const {
    for (int index = 0; index < rows_ * Columns; ++index) {
      const Cell& cell = target_[static_cast<std::size_t>(index)];
      if (cell.Code != Blank) return cell.Bg == bg ? cell.Fg : -1;
    }
    return -1;
  }
  // The background most blank cells of the rectangle have; -1 when none is blank.
  int MostBlankBackground(int top, int left, int bottom, int right) const {
    return MostBlankIn(target_, top, left, bottom, right);
  }

  // A way to send a row: an EL from column From (0: none) in background Bg, then the cells.
  struct RowWay {
    int From = 0;
    int Bg = 0;
  };
  // The ways worth trying for a row that differs: cell by cell, and after an EL from its
  // first change or from where its trailing blanks begin. Gives how many it wrote.
  int RowWays(int row, const Cell* shown_row, RowWay (&ways)[3]) const {
    const Cell* target_row = TargetRow(row);
    int first = 0;
    while (shown_row[first] == target_row[first]) ++first;
    ++first;  // 1-based from here
    // The trailing blanks of one background, from column tail on.
    int tail = Columns + 1;
    if (target_row[Columns - 1].Code == Blank &&
        (!monochrome_ || target_row[Columns - 1].Bg == 0)) {
      const std::uint8_t bg = target_row[Columns - 1].Bg;
      while (tail > 1 && target_row[tail - 2].Code == Blank && target_row[tail - 2].Bg == bg) {
        --tail;
      }
    }
    int count = 1;
    ways[0] = {};
    // EL from the first change pays only by erasing changed cells that become blank: in
    // the background most of them have.
    std::array<int, 16> erasable{};
    for (int column = first; column <= Columns; ++column) {
      const Cell& cell = target_row[column - 1];
      if (cell.Code == Blank && !(shown_row[column - 1] == cell)) ++erasable[cell.Bg];
    }
    if (monochrome_) std::fill(erasable.begin() + 1, erasable.end(), 0);
    const auto most = std::max_element(erasable.begin(), erasable.end());
    if (*most > 0) ways[count++] = {first, static_cast<int>(most - erasable.begin())};
    const int from = std::max(tail, first);
    if (from <= Columns && from != first) {
      bool changes = false;
      for (int column = from; column <= Columns && !changes; ++column) {
        changes = !(shown_row[column - 1] == target_row[column - 1]);
      }
      if (changes) ways[count++] = {from, target_row[Columns - 1].Bg};
    }
    return count;
  }

  // One row's changes against shown_row, after an EL from column erase_from (0: none) in
  // background erase_bg.
  void EncodeRow(int row, int erase_from, int erase_bg, CursorAndPen& head, Cell* shown_row,
                 std::string& out) const {
    const Cell* target_row = TargetRow(row);
    const Cell erased{Blank, 0, static_cast<std::uint8_t>(erase_bg)};
    if (erase_from > 0) {
      Move(head, row, erase_from, shown_row, out);
      if (head.Bg != erase_bg) {
        BlankPen(head, out, erase_bg, AheadForeground(row, erase_from, erase_bg, shown_row));
      }
      out += "\x1b[K";
      std::fill(shown_row + erase_from - 1, shown_row + Columns, erased);
    }
    for (int column = 1; column <= Columns; ++column) {
      const Cell& cell = target_row[column - 1];
      if (shown_row[column - 1] == cell) continue;
      if (ech_ && cell.Code == Blank && EraseRun(row, column, head, shown_row, out)) continue;
      if (head.Row != row || head.Column != column) Move(head, row, column, shown_row, out);
      if (cell.Code == Blank) {
        // The look-ahead only where the pen changes: most blanks follow one in their colours.
        if (head.Bg != cell.Bg) {
          BlankPen(head, out, cell.Bg, AheadForeground(row, column + 1, cell.Bg, shown_row));
        }
      } else {
        Pen(head, out, cell.Fg, cell.Bg);
      }
      AppendGlyph(out, cell.Code);
      shown_row[column - 1] = cell;
      // Terminals differ after column 80 (wrap at once, pending wrap, wider screen).
      head.Column = column < Columns ? column + 1 : 0;
      if (column == Columns) head.Row = 0;
    }
  }

  // ECH over the blank run that starts at column, when that beats writing its blanks.
  // Column becomes the run's last change.
  bool EraseRun(int row, int& column, CursorAndPen& head, Cell* shown_row, std::string& out) const {
    const Cell* target_row = TargetRow(row);
    const Cell blank = target_row[column - 1];
    if (monochrome_ && blank.Bg != 0) return false;
    int last = column;  // the last changed cell of the run
    for (int next = column + 1; next <= Columns && target_row[next - 1] == blank; ++next) {
      if (!(shown_row[next - 1] == blank)) last = next;
    }
    const int count = last - column + 1;
    if (count < ShortestEraseRun) return false;
    int after = 0;  // the next change on the row
    for (int next = last + 1; next <= Columns && after == 0; ++next) {
      if (!(shown_row[next - 1] == target_row[next - 1])) after = next;
    }
    const int erase = StepSize(count) + (after > 0 ? StepSize(after - column) : 0);
    const int write = count + (after > 0 ? StepSize(after - last - 1) : 0);
    if (erase >= write) return false;
    Move(head, row, column, shown_row, out);
    BlankPen(head, out, blank.Bg, -1);
    AppendStep(out, count, 'X');
    std::fill(shown_row + column - 1, shown_row + last, blank);
    column = last;
    return true;
  }

  const Cells& target_;
  int rows_;
  Charset charset_;
  bool monochrome_;
  bool larger_;
  bool erase_;
  bool whole_erase_;
  bool ech_;
  // A row written one way, and the room its bytes take, reused from row to row.
  struct RowTrial {
    CursorAndPen At;
    RowCells Shown;
    std::string Bytes;
  };
  mutable std::array<RowTrial, 3> row_trials_;
};

}  // namespace

std::uint8_t ShownCode(std::uint8_t code, Charset charset) {
  if (charset == Charset::Utf8) return code == 0 ? Blank : code;
  return static_cast<std::uint8_t>(GlyphBytes(code, charset).front());
}

std::string ColoursSequence(int fg, int bg, Charset charset, bool monochrome) {
  const Cell pen = GlyphLookOf(fg, bg, charset, monochrome);
  std::string out;
  CursorAndPen unknown;
  AppendPen(unknown, out, pen.Fg, pen.Bg, charset, monochrome);
  return out;
}

int MostBlankBackground(const TextScreen& screen, int rows, Charset charset) {
  rows = std::clamp(rows, 0, ScreenRows);
  Cells looks;
  for (int index = 0; index < rows * ScreenColumns; ++index) {
    looks[static_cast<std::size_t>(index)] =
        LookOf(screen.AllCells()[static_cast<std::size_t>(index)], charset, false);
  }
  return MostBlankIn(looks, 1, 1, rows, ScreenColumns);
}

std::string PositionSequence(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string NoticeClearSequence(Charset charset, bool monochrome) {
  return std::string(CursorHideBytes) + ColoursSequence(LightGrey, Black, charset, monochrome) +
         "\x1b[2J";
}

namespace {

// Everything from nothing known: one ED, then every row.
void AppendFullPaint(const Encoder& encoder, CursorAndPen& head, RenderState& state,
                     std::string& out) {
  encoder.ClearAll(head, state.Shown, out);
  encoder.AppendChangedRows(head, state.Shown, out);
}

// The rows that changed, or one ED and the rows after it where a new screen is cheaper so.
void AppendDiff(const Encoder& encoder, const Cells& target, int visible_rows, CursorAndPen& head,
                RenderState& state, std::string& out) {
  int changed = 0;
  for (int index = 0; index < visible_rows * ScreenColumns; ++index) {
    changed +=
        !(state.Shown[static_cast<std::size_t>(index)] == target[static_cast<std::size_t>(index)]);
  }
  if (changed == 0) return;
  // The rows from what is shown, or one ED and every row after it.
  struct Painted {
    CursorAndPen At;
    Cells Shown;
    std::string Bytes;
  } painted[2];
  const bool may_clear = encoder.ErasesWhole() && changed >= 2 * ScreenColumns;
  const int way = Cheapest(may_clear ? 2 : 1, [&](int trial) {
    Painted& written = painted[trial];
    written.At = head;
    if (trial == 0) written.Shown = state.Shown;
    if (trial == 1) encoder.ClearAll(written.At, written.Shown, written.Bytes);
    encoder.AppendChangedRows(written.At, written.Shown, written.Bytes);
    return static_cast<long>(written.Bytes.size());
  });
  out += painted[way].Bytes;
  head = painted[way].At;
  state.Shown = painted[way].Shown;
}

// The cursor placed, in the colours in force and its shape, and shown.
void AppendCursor(const Encoder& encoder, const TextScreen& screen, Charset charset,
                  const TerminalAbilities& abilities, CursorAndPen& head, RenderState& state,
                  std::string& out) {
  // A wrap-pending cursor is shown on column 80, where the PC shows it.
  const int row = screen.Row();
  encoder.Move(head, row, screen.Column(), &state.Shown[TextScreen::Index(row, 1)], out);
  // The answer being read echoes in the colours in force: sent now, its first glyph goes
  // out alone.
  const Cell in_force =
      GlyphLookOf(screen.Foreground(), screen.Background(), charset, abilities.Monochrome);
  encoder.Pen(head, out, in_force.Fg, in_force.Bg);
  if (state.Shape != screen.Cursor) {
    out += CursorShapeBytes(screen.Cursor, abilities);
    state.Shape = screen.Cursor;
  }
  if (!state.CursorKnown || !state.CursorVisible) {
    out += CursorShowBytes;
    state.CursorKnown = true;
    state.CursorVisible = true;
  }
}

}  // namespace

std::string RenderChanges(const TextScreen& screen, RenderState& state, Charset charset,
                          int visible_rows, const TerminalAbilities& abilities,
                          bool larger_window) {
  visible_rows = state.Begin(visible_rows);
  if (!state.Valid) {
    // Nothing is known: not the cursor, not the pen, not the cursor's looks either.
    state.Row = 0;
    state.Column = 0;
    state.Fg = -1;
    state.Bg = -1;
    state.CursorKnown = false;
    state.Shape = CursorShape::Hidden;
  }
  Cells target;
  const Cells& cells = screen.AllCells();
  for (int index = 0; index < visible_rows * ScreenColumns; ++index) {
    target[static_cast<std::size_t>(index)] =
        LookOf(cells[static_cast<std::size_t>(index)], charset, abilities.Monochrome);
  }
  const Encoder encoder(target, visible_rows, charset, abilities, larger_window);
  std::string out;
  if (!state.Valid) out.reserve(4096);  // a whole paint: no growing on the way

  // A cursor on a row the terminal does not have stays hidden rather than misplaced; a
  // whole paint is not watched by a cursor either.
  const bool show_cursor = screen.Cursor != CursorShape::Hidden && screen.Row() <= visible_rows;
  if ((!show_cursor || !state.Valid) && (!state.CursorKnown || state.CursorVisible)) {
    out += CursorHideBytes;
    state.CursorKnown = true;
    state.CursorVisible = false;
  }

  CursorAndPen head{state.Row, state.Column, state.Fg, state.Bg};
  if (!state.Valid) {
    AppendFullPaint(encoder, head, state, out);
  } else {
    AppendDiff(encoder, target, visible_rows, head, state, out);
  }
  state.Painted(visible_rows);
  if (show_cursor) AppendCursor(encoder, screen, charset, abilities, head, state, out);
  state.Row = head.Row;
  state.Column = head.Column;
  state.Fg = head.Fg;
  state.Bg = head.Bg;
  return out;
}

}  // namespace zelkora
