/*
 * Feeds the bytes that RenderChanges returns for a TextScreen to a libvterm emulator and requires
 * the emulator's cells and cursor to match the screen model. RunScenario carries one screen, one
 * RenderState and one emulator through a list of steps, so a later pass builds on what earlier
 * passes sent. The state has to stay paired with the terminal that received its bytes, and each
 * pass must be fed before the next is rendered. Further tests work on the bytes themselves: they
 * limit their number, compare exact sequences and look for stray controls.
 */
#include "console/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/list_screen.h"

namespace zelkora {
namespace {

// PC palette number -> the terminal's colour index (ANSI order: red is 1, blue is 4).
constexpr int TerminalIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string Hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

// An xterm-like terminal (libvterm) fed with the rendered bytes.
class Emulator {
 public:
  explicit Emulator(int rows = ScreenRows) : rows_(rows) {
    vt_ = vterm_new(rows, ScreenColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // The callbacks are registered before the reset, so the cursor properties that the reset sets
    // already reach SetTermProp.
    callbacks_.settermprop = &Emulator::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  // libvterm holds this object's address and that of callbacks_, and the destructor frees vt_: a
  // copy would get no callbacks of its own and free the same terminal twice.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  // "A 15/1" in PC palette numbers, as the model's cell would read; "U+XXXX" for a glyph
  // outside code page 437, "def" for a default colour.
  std::string CellText(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    std::string text;
    // libvterm reports an erased or never written cell as character 0. It reads as a blank here,
    // so erasing and printing a space count as the same picture.
    if (cell.chars[0] == 0) {
      text = "{0x20}";
    } else if (auto code = CodeForCodePoint(cell.chars[0])) {
      text = "{0x" + Hex(*code) + "}";
    } else {
      text = "U+" + Hex(cell.chars[0]);
    }
    return text + " " + Colour(cell.fg, true) + "/" + Colour(cell.bg, false);
  }

  int CursorRow() const { return Cursor().row + 1; }
  int CursorColumn() const { return Cursor().col + 1; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorShape() const { return cursor_shape_; }
  int Rows() const { return rows_; }

 private:
  // Static because libvterm calls it through a plain C pointer; user is the this given at
  // registration. Returning 1 reports the property as handled, including those ignored here.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }

  static std::string Colour(const VTermColor& colour, bool foreground) {
    // The default flag is asked before the colour's type, since a default colour also has a type
    // and would pass for an ordinary one. The model never expects "def", so a cell left in the
    // terminal's default colours counts as a difference.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return "def";
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return "rgb";
    for (int pc = 0; pc < 16; ++pc) {
      if (TerminalIndex[pc] == colour.indexed.idx) return std::to_string(pc);
    }
    return "idx" + std::to_string(colour.indexed.idx);
  }

  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
};

// What the terminal should show for a model cell: its glyph (0 shows as the blank of 32),
// the foreground without blink, the background.
std::string ExpectedCellText(const Cell& cell) {
  // Going to the code point and back gives codes that share a glyph one common code, as CellText
  // does with what the emulator shows.
  const std::uint8_t code = CodeForCodePoint(GlyphCodePoint(cell.Code)).value_or(0);
  // The mask drops the blink bit: foreground 30 is 16 + 14 and is expected as 14.
  return "{0x" + Hex(code) + "} " + std::to_string(cell.Fg & 15) + "/" +
         std::to_string(cell.Bg & 15);
}

// Compares every visible cell and the cursor; lists the first differences.
void ExpectShows(const Emulator& terminal, const TextScreen& screen, int visible_rows) {
  std::vector<std::string> faults;
  for (int row = 1; row <= visible_rows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const std::string expected = ExpectedCellText(screen.At(row, column));
      const std::string shown = terminal.CellText(row, column);
      if (shown != expected && faults.size() < 8) {
        faults.push_back(std::to_string(row) + "," + std::to_string(column) + ": shows " + shown +
                         ", model " + expected);
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  // A cursor below the visible rows has no place on the terminal, so it must be hidden there
  // whatever shape the model asks for. Position and shape are compared only for a visible cursor.
  if (screen.Cursor == CursorShape::Hidden || screen.Row() > visible_rows) {
    EXPECT_FALSE(terminal.CursorVisible());
  } else {
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.CursorRow(), screen.Row());
    EXPECT_EQ(terminal.CursorColumn(), screen.Column());
    EXPECT_EQ(terminal.CursorShape(), screen.Cursor == CursorShape::Underline
                                          ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                          : VTERM_PROP_CURSORSHAPE_BLOCK);
  }
}

// The first byte that a terminal would act on other than as one of the renderer's own
// sequences (CSI ... H, m, h, l, SP q); empty when there is none.
std::string ControlFault(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // char may be signed; without the cast, UTF-8 and code page 437 bytes above 0x7F could turn
    // negative and count as raw controls.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[')
        return "ESC outside a CSI at " + std::to_string(i);
      // Steps over the parameters to the final byte. The blank is accepted among them because the
      // cursor shape sequence has one before its q.
      std::size_t end = i + 2;
      while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                    bytes[end] == ';' || bytes[end] == '?' || bytes[end] == ' ')) {
        ++end;
      }
      if (end >= bytes.size() ||
          std::string_view("Hmhlq").find(bytes[end]) == std::string_view::npos) {
        return "unexpected CSI at " + std::to_string(i);
      }
      i = end;
    } else if (byte < 0x20 || byte == 0x7f) {
      return "raw control 0x" + Hex(byte) + " at " + std::to_string(i);
    }
  }
  return "";
}

// Removes the cursor sequences (position, visibility, shape); what stays is cell output.
std::string WithoutCursorBytes(std::string bytes) {
  std::string rest;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      std::size_t end = bytes.find_first_of("Hmhlq", i);
      // The parameters contain none of these letters, so the first one found is the final byte.
      // Colour sequences, ending in m, are kept: a needless pen change then shows up as cell
      // output.
      if (end != std::string::npos && bytes[end] != 'm') {
        i = end;
        continue;
      }
    }
    rest += bytes[i];
  }
  return rest;
}

struct Step {
  const char* name;
  std::function<void(TextScreen&)> draw;
  int visible_rows = ScreenRows;
  // Fed after the drawing and before the rendering. The reset sequence is written as two literals
  // because c is a hex digit and would otherwise be read as part of the \x escape.
  std::string disturb = "";  // bytes that reach the terminal behind the renderer's back
  bool repaint = false;      // the pass after the terminal was lost (state.Valid false)
};

// The steps share one screen, so each draws on top of what the earlier ones left. terminal_rows is
// the emulator's height; the renderer is told only the step's visible_rows, which must not exceed
// it.
struct Scenario {
  const char* name;
  int terminal_rows;
  std::vector<Step> steps;
};

void RunScenario(const Scenario& scenario, bool autowrap) {
  SCOPED_TRACE(scenario.name);
  SCOPED_TRACE(autowrap ? "autowrap on" : "autowrap off");
  Emulator terminal(scenario.terminal_rows);
  // Switches automatic wrapping off, so a character in column 80 leaves the cursor there instead
  // of preparing a wrap. The renderer's bytes have to give the same picture either way.
  if (!autowrap) terminal.Feed("\x1b[?7l");
  TextScreen screen;
  RenderState state;
  for (const Step& step : scenario.steps) {
    SCOPED_TRACE(step.name);
    step.draw(screen);
    terminal.Feed(step.disturb);
    // The state still describes the terminal as it was before the disturbance; unless it is marked
    // invalid, the damaged cells would pass for unchanged and stay unsent.
    if (step.repaint) state.Valid = false;
    const std::string bytes = RenderChanges(screen, state, Charset::Utf8, step.visible_rows);
    EXPECT_EQ(ControlFault(bytes), "");
    terminal.Feed(bytes);
    ExpectShows(terminal, screen, step.visible_rows);
  }
}

TEST(Renderer, TerminalShowsTheModelAfterEveryPass) {
  const Scenario scenarios[] = {
      {"full paint of every code in every colour pair",
       25,
       {{"all codes, foregrounds 0-31 on backgrounds 0-15",
         [](TextScreen& s) {
           s.ClearScreen();
           // Code 200, for example, is drawn in 200 % 32 = 8 on 200 / 16 = 12. The 256 glyphs fill
           // three rows and 16 columns, well above row 10, where the colour pairs start.
           for (int code = 0; code < 256; ++code) {
             s.SetColours(code % 32, code / 16);
             s.PutGlyph(static_cast<std::uint8_t>(code));
           }
           s.MoveCursor(10, 1);
           for (int fg = 0; fg < 32; ++fg) {
             for (int bg = 0; bg < 16; ++bg) {
               s.SetColours(fg, bg);
               s.Print("x");
             }
           }
         }},
        {"the key line on row 25 in 14 on 1",
         [](TextScreen& s) {
           s.SetColours(14, 1);
           s.ToggleKeyLine();
         }}}},
      {"incremental edits",
       25,
       {{"a list screen", [](TextScreen& s) { DrawListScreen(s); }},
        {"a word overwritten in the middle of a row",
         [](TextScreen& s) {
           s.MoveCursor(5, 6);
           s.SetColours(11, 0);
           s.Print("Gate");
         }},
        {"colour only: same codes in another colour",
         [](TextScreen& s) {
           s.MoveCursor(3, 2);
           s.SetColours(12, 0);
           s.Print(" 1. Door");
         }},
        {"two changes with a short gap of unchanged cells",
         [](TextScreen& s) {
           // Columns 2, 6 and 9 are written, which leaves untouched gaps of three and two cells
           // between them.
           s.MoveCursor(4, 2);
           s.SetColours(11, 0);
           s.Print("#");
           s.MoveCursor(4, 6);
           s.Print("d");
           s.MoveCursor(4, 9);
           s.SetColours(10, 0);
           s.Print("R");
         }},
        {"prompt area and details row cleared",
         [](TextScreen& s) {
           s.SetColours(7, 0);
           s.ClearPromptArea();
           s.ClearDetailsRow();
         }},
        {"all cleared in 15 on 1", [](TextScreen& s) { s.SetColours(15, 1), s.ClearScreen(); }}}},
      {"colour runs of one cell",
       25,
       {{"every cell a new pen",
         [](TextScreen& s) {
           s.ClearScreen();
           // The moduli 16 and 7 make both colours differ between any two neighbouring cells, so
           // no pen can serve two cells in a row. 24 * 80 cells end at column 80 of row 24.
           for (int i = 0; i < 24 * 80; ++i) {
             s.SetColours(i % 16, i % 7);
             s.Print(std::string(1, static_cast<char>('a' + i % 26)));
           }
         }},
        {"every second cell changed",
         [](TextScreen& s) {
           for (int row = 2; row <= 22; row += 4) {
             for (int column = 1; column <= 80; column += 2) {
               s.MoveCursor(row, column);
               s.SetColours(row % 16, 0);
               s.Print("+");
             }
           }
         }}}},
      {"column 80 and the bottom right corner",
       25,
       {{"column 80 of every row",
         [](TextScreen& s) {
           s.ClearScreen();
           for (int row = 1; row <= 25; ++row) {
             s.MoveCursor(row, 80);
             s.SetColours(row % 16, row % 8);
             s.PutGlyph(static_cast<std::uint8_t>(row + 200));
           }
         }},
        {"column 1 of the next rows after column 80",
         [](TextScreen& s) {
           // "<>" fills columns 79 and 80, and the "!" then lands in column 1 of the next row. Row
           // 25 gets none, as no row follows it.
           for (int row = 1; row <= 25; ++row) {
             s.MoveCursor(row, 79);
             s.Print("<>");
             if (row < 25) s.Print("!");
           }
         }}}},
      {"scrolling",
       25,
       {{"numbered rows and the key line",
         [](TextScreen& s) {
           s.ClearScreen();
           s.ToggleKeyLine();
           for (int row = 1; row <= 24; ++row) {
             s.MoveCursor(row, row);
             s.Print("row " + std::to_string(row));
           }
         }},
        {"three line ends on row 24",
         [](TextScreen& s) {
           s.MoveCursor(24, 1);
           s.SetColours(10, 0);
           s.PrintLine("one");
           s.PrintLine("two");
           s.Print("three");
         }},
        {"a text that wraps past row 24", [](TextScreen& s) { s.Print(std::string(120, 'w')); }}}},
      {"a terminal of 24 rows",
       24,
       {{"the key line stays unsent",
         [](TextScreen& s) {
           s.ClearScreen();
           s.ToggleKeyLine();
           DrawListScreen(s);
           s.Cursor = CursorShape::Underline;
         },
         24},
        {"typing on row 24",
         [](TextScreen& s) {
           s.MoveCursor(24, 60);
           s.Print("abc");
         },
         24},
        {"a cursor on row 25 is not shown",
         [](TextScreen& s) {
           s.ToggleKeyLine();
           // The model's cursor is now one row below the 24 visible ones, so ExpectShows requires
           // a hidden cursor although the shape is still Underline.
           s.MoveCursor(25, 5);
         },
         24}}},
      {"cursor shapes and visibility",
       25,
       {{"underline at 5,10",
         [](TextScreen& s) {
           s.ClearScreen();
           s.MoveCursor(5, 10);
           s.Cursor = CursorShape::Underline;
         }},
        {"half block at 6,1",
         [](TextScreen& s) {
           s.MoveCursor(6, 1);
           s.Cursor = CursorShape::HalfBlock;
         }},
        {"hidden", [](TextScreen& s) { s.Cursor = CursorShape::Hidden; }},
        {"wrap-pending shows on column 80",
         [](TextScreen& s) {
           s.MoveCursor(7, 75);
           // Six characters from column 75 end exactly in column 80; the cursor has to show there,
           // not in a column 81 or on the next row.
           s.Print("abcdef");
           s.Cursor = CursorShape::Underline;
         }},
        {"shown again in the same shape after hiding",
         [](TextScreen& s) {
           // Hides the cursor while output goes on, so that the next step has to bring it back
           // with the shape it had before.
           s.Cursor = CursorShape::Hidden;
           s.MoveCursor(8, 1);
           s.Print("x");
         }},
        {"", [](TextScreen& s) { s.Cursor = CursorShape::Underline; }}}},
      {"repaints",
       25,
       {{"a list screen", [](TextScreen& s) { DrawListScreen(s); }},
        {"after the terminal was cleared behind the renderer", [](TextScreen&) {}, 25,
         "\x1b[0m\x1b[2J\x1b[?25h garbage", true},
        {"after a terminal reset", [](TextScreen& s) { s.Cursor = CursorShape::HalfBlock; }, 25,
         "\x1b"
         "c",
         true}}},
      {"the visible rows growing",
       25,
       {{"24 rows with the key line",
         [](TextScreen& s) {
           // The first pass leaves row 25 unsent. The second draws nothing new and must still send
           // that row, so the state may not count cells as shown that never went out.
           s.ClearScreen();
           s.ToggleKeyLine();
           s.Print("top");
         },
         24},
        {"25 rows paint row 25 as well", [](TextScreen&) {}, 25}}},
  };
  for (const Scenario& scenario : scenarios) {
    RunScenario(scenario, true);
    RunScenario(scenario, false);
  }
}

TEST(Renderer, DataNeverReachesTheTerminalAsAControl) {
  TextScreen screen;
  screen.ClearScreen();
  for (int code = 0; code < 256; ++code) screen.PutGlyph(static_cast<std::uint8_t>(code));
  for (Charset charset : {Charset::Utf8, Charset::Cp437, Charset::Ascii}) {
    // A new state for each charset, so that every code is sent again and not skipped as already
    // shown.
    RenderState state;
    const std::string bytes = RenderChanges(screen, state, charset);
    EXPECT_EQ(ControlFault(bytes), "");
    if (charset == Charset::Ascii) {
      EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }), 0);
    }
    if (charset == Charset::Utf8) {
      EXPECT_NE(bytes.find("\xE2\x86\x90"), std::string::npos) << "code 27 draws as a left arrow";
    }
  }
}

// Line input echoes a typed character at the end of the answer and moves the cursor on.
TEST(Renderer, TypingAtTheEndOfAnAnswerCostsAtMost16Bytes) {
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    SCOPED_TRACE(charset == Charset::Utf8 ? "UTF-8" : "code page 437");
    Emulator terminal;
    TextScreen screen;
    RenderState state;
    DrawListScreen(screen);  // ends with the prompt in 14 on 0, answer colours 15 on 0
    screen.Cursor = CursorShape::Underline;
    terminal.Feed(RenderChanges(screen, state, charset));
    for (char typed : std::string("12\xFB") + "x") {
      screen.PutGlyph(static_cast<std::uint8_t>(typed));
      const std::string bytes = RenderChanges(screen, state, charset);
      // The limit covers the whole pass: the character with any colour and cursor sequences that
      // go with it.
      EXPECT_LE(bytes.size(), 16u) << ::testing::PrintToString(bytes);
      EXPECT_FALSE(bytes.empty());
      // The emulator decodes UTF-8, so the code page 437 bytes are only counted, not compared as a
      // picture.
      if (charset == Charset::Utf8) {
        terminal.Feed(bytes);
        ExpectShows(terminal, screen, ScreenRows);
      }
    }
  }
}

TEST(Renderer, RedrawingUnchangedTextsSendsOnlyCursorBytes) {
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    TextScreen screen;
    RenderState state;
    DrawListScreen(screen);
    RenderChanges(screen, state, charset);
    DrawListScreen(screen);
    EXPECT_EQ(RenderChanges(screen, state, charset), "") << "hidden cursor, nothing changed";

    DrawListScreen(screen);
    screen.Cursor = CursorShape::Underline;
    const std::string bytes = RenderChanges(screen, state, charset);
    EXPECT_FALSE(bytes.empty());
    // The cells were rewritten with the same content, so only the cursor's return may cost bytes;
    // a colour sequence would remain here and fail the test.
    EXPECT_EQ(WithoutCursorBytes(bytes), "") << ::testing::PrintToString(bytes);
  }
}

TEST(Renderer, FullScreenFromClearedStaysWithinTheYardstick) {
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    SCOPED_TRACE(charset == Charset::Utf8 ? "UTF-8" : "code page 437");
    TextScreen screen;
    RenderState state;
    screen.ClearScreen();
    RenderChanges(screen, state, charset);
    // Taken by value before the drawing: the yardstick needs the old cells beside the new ones.
    // The pass above has already sent the clear, so only the list itself is measured.
    const Cells cleared = screen.AllCells();
    DrawListScreen(screen);
    const std::size_t bytes = RenderChanges(screen, state, charset).size();
    const std::size_t yardstick = RenderYardstick(cleared, screen.AllCells(), charset);
    EXPECT_GT(yardstick, 1000u) << "the screen is full of text";
    // Integer form of at most 1.2 times the yardstick: a yardstick of 2000 allows 2400 bytes.
    EXPECT_LE(bytes * 5, yardstick * 6) << bytes << " bytes for a yardstick of " << yardstick;
  }
}

TEST(Renderer, SendsOnlyChangedCellsWithOnePositionPerGap) {
  TextScreen screen;
  RenderState state;
  screen.ClearScreen();
  screen.MoveCursor(4, 1);
  screen.Print("hello world");
  RenderChanges(screen, state, Charset::Utf8);
  screen.MoveCursor(4, 1);
  screen.Print("H");
  screen.MoveCursor(4, 7);
  screen.Print("W");
  screen.MoveCursor(4, 80);
  screen.Print("!");
  screen.MoveCursor(5, 1);
  screen.Print("?");
  // The w of "world" stands in column 7, hence 4;7. The colours never change, so no pen is sent.
  // 5;1 gets its own position although it follows column 80 directly: where a terminal's cursor
  // stands after column 80 depends on its wrapping.
  EXPECT_EQ(RenderChanges(screen, state, Charset::Utf8),
            "\x1b[4;1HH\x1b[4;7HW\x1b[4;80H!\x1b[5;1H?");
}

TEST(Renderer, CodePage437SendsRawBytesAndWholeBbsPens) {
  // Each pen starts with 0, so bold from an earlier cell cannot linger. Foreground 12 is 8 + 4 and
  // becomes bold with 31; 20 is 16 + 4 and becomes 31 alone, its blink dropped; background 9 loses
  // its 8 and becomes 44. Codes 27, 13 and 127 are controls as raw bytes and get a printable
  // substitute.
  struct Case {
    int fg, bg;
    std::uint8_t code;
    std::string expected;  // after positioning at 1,1
  } cases[] = {
      {7, 0, 'A', "\x1b[0;37;40mA"},        {15, 1, 'B', "\x1b[0;1;37;44mB"},
      {1, 4, 0xFB, "\x1b[0;34;41m\xFB"},    {3, 6, 0xC9, "\x1b[0;36;43m\xC9"},
      {12, 0, 0xFF, "\x1b[0;1;31;40m\xFF"}, {20, 9, 0x9B, "\x1b[0;31;44m\x9B"},
      {14, 0, 27, "\x1b[0;1;33;40m<"},      {7, 0, 0, "\x1b[0;37;40m "},
      {7, 0, 127, "\x1b[0;37;40m?"},        {7, 0, 13, "\x1b[0;37;40m?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    TextScreen screen;
    RenderState state;
    // None of the cases uses 2 on 2, so the cell at 1,1 and the pen both differ from what was sent
    // before; even the blank of code 0 has to go out with its full pen.
    screen.SetColours(2, 2);
    screen.ClearScreen();
    RenderChanges(screen, state, Charset::Cp437);
    screen.SetColours(c.fg, c.bg);
    screen.PutGlyph(c.code);
    EXPECT_EQ(RenderChanges(screen, state, Charset::Cp437), "\x1b[1;1H" + c.expected);
  }
}

}  // namespace
}  // namespace zelkora
