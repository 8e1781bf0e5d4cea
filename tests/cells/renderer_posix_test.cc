#include "cells/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cells/cp437.h"
#include "cells/glyph_bytes.h"
#include "support/list_screen.h"
#include "support/vterm_screen.h"

namespace zelkora {
namespace {

// Blanks columns 1 to 79 of rows first to last in the colours in force, as the screens
// clear their prompt area and details row.
void BlankRows(TextScreen& screen, int first, int last) {
  for (int row = first; row <= last; ++row) {
    screen.MoveCursor(row, 1);
    screen.Print(Blanks(79));
  }
}

using Emulator = VtermScreen;

// Compares every visible cell and the cursor; lists the first differences.
void ExpectShows(const Emulator& terminal, const TextScreen& screen, int visible_rows) {
  const std::vector<std::string> faults = terminal.Differences(screen, visible_rows);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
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
// sequences (CSI ... H, C, D, J, K, X, m, h, l, SP q and CR, LF, BS); empty when there is none.
std::string ControlFault(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[')
        return "ESC outside a CSI at " + std::to_string(i);
      std::size_t end = i + 2;
      while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                    bytes[end] == ';' || bytes[end] == '?' || bytes[end] == ' ')) {
        ++end;
      }
      if (end >= bytes.size() ||
          std::string_view("HCDJKXmhlq").find(bytes[end]) == std::string_view::npos) {
        return "unexpected CSI at " + std::to_string(i);
      }
      i = end;
    } else if ((byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\b') || byte == 0x7f) {
      return "raw control 0x" + HexText(byte) + " at " + std::to_string(i);
    }
  }
  return "";
}

// What changes cells: glyph bytes and erase commands. Positions, moves, pens and the
// cursor's looks are dropped.
std::string CellBytes(std::string_view bytes) {
  std::string rest;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      const std::size_t end = bytes.find_first_of("HCDJKXmhlq", i);
      if (std::string_view("JKX").find(bytes[end]) != std::string_view::npos) {
        rest.append(bytes.substr(i, end - i + 1));
      }
      i = end;
    } else if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\b') {
      rest += bytes[i];
    }
  }
  return rest;
}

// The erase commands among the bytes, each as its final byte ("JKK").
std::string Erases(std::string_view bytes) {
  std::string finals;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    i = bytes.find_first_of("HCDJKXmhlq", i);
    if (std::string_view("JKX").find(bytes[i]) != std::string_view::npos) finals += bytes[i];
  }
  return finals;
}

// A terminal the renderer may meet: its charset, what it declares, and whether it really
// erases in the current colours (code page 437 mode assumes that it does).
struct Kind {
  const char* name;
  Charset charset;
  TerminalAbilities abilities;
  bool erases_in_colour;
};
constexpr Kind Kinds[] = {
    {"UTF-8, bce and ech (xterm)", Charset::Utf8, {true, true}, true},
    {"UTF-8, bce without ech", Charset::Utf8, {true, false}, true},
    {"UTF-8 without bce (tmux, screen)", Charset::Utf8, {false, false}, false},
    {"code page 437, nothing declared", Charset::Cp437, {false, false}, true},
    {"code page 437, ech declared", Charset::Cp437, {true, true}, true},
    {"ASCII stand-ins, bce and ech", Charset::Ascii, {true, true}, true},
    {"ASCII stand-ins without bce", Charset::Ascii, {false, false}, false},
};

struct Step {
  const char* name;
  std::function<void(TextScreen&)> draw;
  int visible_rows = ScreenRows;
  std::string disturb = "";  // bytes that reach the terminal behind the renderer's back
  bool repaint = false;      // the pass after the terminal was lost (state.Valid false)
};

struct Scenario {
  const char* name;
  int terminal_rows;
  std::vector<Step> steps;
};

void RunScenario(const Scenario& scenario, const Kind& kind, bool autowrap) {
  SCOPED_TRACE(scenario.name);
  SCOPED_TRACE(kind.name);
  SCOPED_TRACE(autowrap ? "autowrap on" : "autowrap off");
  Emulator terminal(scenario.terminal_rows, kind.charset, kind.erases_in_colour);
  if (!autowrap) terminal.Raw("\x1b[?7l");
  TextScreen screen;
  RenderState state;
  for (const Step& step : scenario.steps) {
    SCOPED_TRACE(step.name);
    step.draw(screen);
    terminal.Raw(step.disturb);
    if (step.repaint) state.Valid = false;
    const std::string bytes =
        RenderChanges(screen, state, kind.charset, step.visible_rows, kind.abilities);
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
           BlankRows(s, 3, 20);   // the settings screen's prompt area
           BlankRows(s, 23, 23);  // the door screen's details row
         }},
        {"all cleared in 15 on 1", [](TextScreen& s) { s.SetColours(15, 1), s.ClearScreen(); }}}},
      {"colour runs of one cell",
       25,
       {{"every cell a new pen",
         [](TextScreen& s) {
           s.ClearScreen();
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
           s.Print("abcdef");
           s.Cursor = CursorShape::Underline;
         }},
        {"shown again in the same shape after hiding",
         [](TextScreen& s) {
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
           s.ClearScreen();
           s.ToggleKeyLine();
           s.Print("top");
         },
         24},
        {"25 rows paint row 25 as well", [](TextScreen&) {}, 25}}},
  };
  for (const Scenario& scenario : scenarios) {
    for (const Kind& kind : Kinds) {
      RunScenario(scenario, kind, true);
      RunScenario(scenario, kind, false);
    }
  }
}

TEST(Renderer, DataNeverReachesTheTerminalAsAControl) {
  TextScreen screen;
  screen.ClearScreen();
  for (int code = 0; code < 256; ++code) screen.PutGlyph(static_cast<std::uint8_t>(code));
  for (const Kind& kind : Kinds) {
    RenderState state;
    const std::string bytes = RenderChanges(screen, state, kind.charset, 25, kind.abilities);
    EXPECT_EQ(ControlFault(bytes), "") << kind.name;
    if (kind.charset == Charset::Ascii) {
      EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }), 0);
    }
    if (kind.charset == Charset::Utf8) {
      EXPECT_NE(bytes.find("\xE2\x86\x90"), std::string::npos) << "code 27 draws as a left arrow";
    }
  }
}

// Random frames of the program's kind and worse: bars and blank runs in any background,
// text runs and single cells of every code, cleared areas, scrolls, the key line, cursors.
void DrawRandomFrame(std::mt19937& random, TextScreen& screen) {
  auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  if (pick(4) == 0) {
    screen.SetColours(pick(32), pick(3) == 0 ? pick(16) : 0);
    screen.ClearScreen();
  }
  const int strokes = pick(30);
  for (int stroke = 0; stroke < strokes; ++stroke) {
    screen.SetColours(pick(32), pick(2) == 0 ? 0 : pick(16));
    screen.MoveCursor(1 + pick(24), 1 + pick(80));
    const int length = 1 + pick(pick(3) == 0 ? 90 : 12);
    switch (pick(6)) {
      case 0:  // a text of any codes
        for (int i = 0; i < length; ++i) screen.PutGlyph(static_cast<std::uint8_t>(pick(256)));
        break;
      case 1:  // blanks, as a space or as code 0
        for (int i = 0; i < length; ++i) screen.PutGlyph(pick(8) == 0 ? 0 : ' ');
        break;
      case 2:  // a bar across the row
        screen.MoveCursor(screen.Row(), 1);
        screen.Print(Blanks(80));
        break;
      case 3:
        BlankRows(screen, 3, 20);
        break;
      case 4:
        if (pick(4) == 0) screen.ToggleKeyLine();
        break;
      default:  // letters, which repeat what is there more often
        for (int i = 0; i < length; ++i) screen.PutGlyph(static_cast<std::uint8_t>('a' + pick(3)));
        break;
    }
  }
  const CursorShape shapes[] = {CursorShape::Hidden, CursorShape::Underline,
                                CursorShape::HalfBlock};
  screen.Cursor = shapes[pick(3)];
  screen.MoveCursor(1 + pick(24), 1 + pick(80));
}

// Every pass between random frames, fixed seed, leaves the terminal showing the model, on
// each kind of terminal; erase commands appear only where the terminal erases in colour.
TEST(Renderer, RandomFramesShowExactlyOnEveryKindOfTerminal) {
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    std::mt19937 random(20261224);
    std::string used;  // every erase command the passes sent, so that none goes untested
    for (int visible_rows : {25, 24}) {
      Emulator terminal(visible_rows, kind.charset, kind.erases_in_colour);
      TextScreen screen;
      RenderState state;
      for (int frame = 0; frame < 200 && !::testing::Test::HasFailure(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        DrawRandomFrame(random, screen);
        if (frame % 50 == 49) state.Valid = false;  // a repaint after a resize or a stop
        const bool whole = !state.Valid;
        const std::string bytes =
            RenderChanges(screen, state, kind.charset, visible_rows, kind.abilities);
        EXPECT_EQ(ControlFault(bytes), "");
        const std::string erases = Erases(bytes);
        used += erases;
        if (!kind.erases_in_colour) {
          EXPECT_EQ(erases, whole ? "J" : "");
        }
        if (kind.charset == Charset::Cp437 || !kind.abilities.EraseCharacters) {
          EXPECT_EQ(erases.find('X'), std::string::npos);
        }
        terminal.Feed(bytes);
        ExpectShows(terminal, screen, visible_rows);
      }
    }
    if (kind.erases_in_colour) {
      EXPECT_NE(used.find('J'), std::string::npos);
      EXPECT_NE(used.find('K'), std::string::npos);
    }
    if (kind.erases_in_colour && kind.abilities.EraseCharacters && kind.charset != Charset::Cp437) {
      EXPECT_NE(used.find('X'), std::string::npos);
    }
  }
}

// Code page 437 mode erases in colour whatever the terminal declares, and never with ECH.
TEST(Renderer, CodePage437IgnoresTheDeclaredAbilities) {
  std::mt19937 random(437);
  TextScreen screen;
  RenderState plain;
  RenderState declared;
  for (int frame = 0; frame < 50; ++frame) {
    DrawRandomFrame(random, screen);
    EXPECT_EQ(RenderChanges(screen, plain, Charset::Cp437, 25, {}),
              RenderChanges(screen, declared, Charset::Cp437, 25, {true, true}));
  }
}

// A cleared screen is one ED after its pen where the terminal erases in colour, and is
// painted blank by blank where it does not.
TEST(Renderer, AClearedScreenIsOneEraseWhereTheTerminalErasesInColour) {
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    TextScreen screen;
    RenderState state;
    DrawListScreen(screen);
    RenderChanges(screen, state, kind.charset, 25, kind.abilities);
    screen.SetColours(7, 0);
    screen.ClearScreen();
    const std::string bytes = RenderChanges(screen, state, kind.charset, 25, kind.abilities);
    if (kind.erases_in_colour) {
      EXPECT_EQ(CellBytes(bytes), "\x1b[2J") << ::testing::PrintToString(bytes);
      EXPECT_LE(bytes.size(), 20u) << ::testing::PrintToString(bytes);
    } else {
      EXPECT_EQ(Erases(bytes), "");
    }
  }
}

// Line input echoes a typed character at the end of the answer and moves the cursor on;
// Backspace takes it back. The prompt's pass leaves the pen in the answer's colours.
TEST(Renderer, TypedCharactersAndBackspacesEchoInAFewBytes) {
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    Emulator terminal(ScreenRows, kind.charset, kind.erases_in_colour);
    TextScreen screen;
    RenderState state;
    DrawListScreen(screen);  // ends with the prompt in 14 on 0, answer colours 15 on 0
    screen.Cursor = CursorShape::Underline;
    terminal.Feed(RenderChanges(screen, state, kind.charset, 25, kind.abilities));
    for (char typed : std::string("12\xFB") + "x") {
      const auto code = static_cast<std::uint8_t>(typed);
      screen.PutGlyph(code);
      const std::string bytes = RenderChanges(screen, state, kind.charset, 25, kind.abilities);
      // The glyph alone: the cursor stands there and the pen is the answer's.
      EXPECT_EQ(bytes, GlyphBytes(code, kind.charset));
      terminal.Feed(bytes);
      ExpectShows(terminal, screen, ScreenRows);
    }
    for (int i = 0; i < 4; ++i) {
      screen.MoveCursor(screen.Row(), screen.Column() - 1);
      screen.PutGlyph(' ');
      screen.MoveCursor(screen.Row(), screen.Column() - 1);
      const std::string bytes = RenderChanges(screen, state, kind.charset, 25, kind.abilities);
      EXPECT_LE(bytes.size(), 4u) << ::testing::PrintToString(bytes);
      terminal.Feed(bytes);
      ExpectShows(terminal, screen, ScreenRows);
    }
  }
}

TEST(Renderer, RedrawingUnchangedTextsSendsNoCells) {
  for (const Kind& kind : Kinds) {
    TextScreen screen;
    RenderState state;
    DrawListScreen(screen);
    RenderChanges(screen, state, kind.charset, 25, kind.abilities);
    DrawListScreen(screen);
    EXPECT_EQ(RenderChanges(screen, state, kind.charset, 25, kind.abilities), "")
        << "hidden cursor, nothing changed";

    DrawListScreen(screen);
    screen.Cursor = CursorShape::Underline;
    const std::string bytes = RenderChanges(screen, state, kind.charset, 25, kind.abilities);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(CellBytes(bytes), "") << ::testing::PrintToString(bytes);
  }
}

// A cleared screen with "hello world" at 4,1, already sent to a UTF-8 terminal that
// erases in colour: the starting point of the small-change tests below.
void ShowHelloWorld(TextScreen& screen, RenderState& state) {
  screen.ClearScreen();
  screen.MoveCursor(4, 1);
  screen.Print("hello world");
  RenderChanges(screen, state, Charset::Utf8, 25, {true, true});
}

// Short moves: CR to column 1, CUF forward, an absolute position after column 80, none where
// the cursor already stands.
TEST(Renderer, SendsOnlyChangedCellsWithTheShortestMoves) {
  TextScreen screen;
  RenderState state;
  ShowHelloWorld(screen, state);
  screen.MoveCursor(4, 1);
  screen.Print("H");
  screen.MoveCursor(4, 7);
  screen.Print("W");
  screen.MoveCursor(4, 80);
  screen.Print("!");
  screen.MoveCursor(5, 1);
  screen.Print("?");
  screen.MoveCursor(6, 1);
  screen.Print("ab");
  EXPECT_EQ(RenderChanges(screen, state, Charset::Utf8, 25, {true, true}),
            "\rH\x1b[5CW\x1b[72C!\x1b[5H?\r\nab");
}

// A cursor move alone goes out in the fewest bytes, an absolute position on a tie: each case
// sits where a relative move is one byte shorter than the position, as long, or longer.
TEST(Renderer, MovesTheCursorTheCheapestWay) {
  struct Case {
    int from_row, from_column, to_row, to_column;
    Charset charset;
    std::string expected;
  } cases[] = {
      {4, 1, 7, 1, Charset::Utf8, "\n\n\n"},       {4, 1, 8, 1, Charset::Utf8, "\x1b[8H"},
      {20, 1, 25, 1, Charset::Utf8, "\x1b[25H"},   {20, 1, 24, 1, Charset::Utf8, "\n\n\n\n"},
      {4, 5, 6, 3, Charset::Utf8, "\r\n\n  "},     {4, 5, 6, 4, Charset::Utf8, "\x1b[6;4H"},
      {4, 5, 6, 10, Charset::Utf8, "\x1b[6;10H"},  {4, 11, 4, 3, Charset::Utf8, "\rhe"},
      {4, 12, 4, 80, Charset::Utf8, "\x1b[68C"},   {24, 1, 25, 80, Charset::Utf8, "\n\x1b[79C"},
      {4, 1, 1, 1, Charset::Utf8, "\x1b[H"},       {4, 1, 1, 40, Charset::Utf8, "\x1b[;40H"},
      {4, 1, 1, 40, Charset::Cp437, "\x1b[1;40H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    TextScreen screen;
    RenderState state;
    screen.ClearScreen();
    screen.MoveCursor(4, 1);
    screen.Print("hello world");
    screen.Cursor = CursorShape::Underline;
    screen.MoveCursor(c.from_row, c.from_column);
    RenderChanges(screen, state, c.charset, 25, {true, true});
    screen.MoveCursor(c.to_row, c.to_column);
    EXPECT_EQ(RenderChanges(screen, state, c.charset, 25, {true, true}), c.expected);
  }
}

// A blank's look is its background alone: blanks in another foreground on the same
// background need no pen, and a background change for blanks brings the next glyph's
// foreground along when it changes too.
TEST(Renderer, ABlankNeedsOnlyItsBackground) {
  TextScreen screen;
  RenderState state;
  ShowHelloWorld(screen, state);
  screen.SetColours(14, 0);
  screen.MoveCursor(4, 1);
  screen.Print("   ");
  EXPECT_EQ(RenderChanges(screen, state, Charset::Utf8, 25, {true, true}), "\r   ");
  screen.SetColours(11, 1);
  screen.MoveCursor(4, 4);
  screen.Print(" X");
  EXPECT_EQ(RenderChanges(screen, state, Charset::Utf8, 25, {true, true}), "\x1b[96;44m X");
}

TEST(Renderer, CodePage437SendsRawBytesAndWholeBbsPens) {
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
    screen.SetColours(2, 2);
    screen.ClearScreen();
    RenderChanges(screen, state, Charset::Cp437);
    screen.SetColours(c.fg, c.bg);
    screen.PutGlyph(c.code);
    // ED homes the cursor on some BBS terminals, so the first cell after it is placed.
    EXPECT_EQ(RenderChanges(screen, state, Charset::Cp437), "\x1b[H" + c.expected);
  }
}

}  // namespace
}  // namespace zelkora
