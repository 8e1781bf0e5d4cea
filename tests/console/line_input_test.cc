/*
 * Checks the line editor at two levels: LineEdit with ApplyKey and EnterTyped, which change only a
 * text and a position, and LineInput, which reads keys from a Console and echoes the answer on its
 * screen. The model's tests cover each editing key and the limit of 255 characters. The console's
 * tests cover wrapping, scrolling, bells, breaks and what happens to typing that doesn't fit. How
 * the bytes are split into arrivals matters, because characters that are there together are
 * entered in groups of up to 16. A random comparison at the end holds both levels to the same
 * text.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cells/key_decoder.h"
#include "cells/mode_bytes.h"
#include "console/console.h"
#include "console/program_end.h"
#include "support/screen_text.h"
#include "support/script_terminal.h"
#include "support/stop_of.h"
#include "support/test_name.h"

namespace zelkora {
namespace {

// Key aliases that keep the scripts short: the PC's Ctrl forms.
const std::string Home = "\x0b", End = "\x0e", Left = "\x1d", Right = "\x1c", Ins = "\x12";
// Esc is the byte \x15 here, not \x1b, so that keys written after it in a script can't be taken
// for the rest of an escape sequence.
const std::string Backspace = "\x7f", Del = "\x1b[3~", CtrlEnd = "\x05", Esc = "\x15";
const std::string CtrlLeft = "\x02", CtrlRight = "\x06", Tab = "\t", CtrlJ = "\n";

std::vector<KeyPress> Keys(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  // Settles a sequence left open at the end of the bytes, which would otherwise never come out as
  // a key.
  decoder.Expire();
  while (std::optional<KeyPress> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

struct EditCase {
  // Also turned into the test's name, which must be unique within the suite.
  const char* name;
  std::string keys;
  std::string text;
  // Counted from 0, so it equals the number of characters before the cursor; at the end it is the
  // text's length.
  std::size_t position;
};

// Each script starts from an empty line in overwrite mode. In the second case Left puts the cursor
// on B, X replaces it and Y extends the text to AXY. Tab stops lie 8 apart: from 5 a Tab adds 3
// blanks, from 8 it adds 8. The table uses the key strings above, so it has to stay below them in
// the file to be initialized after them.
const EditCase EditCases[] = {
    {"overwrite replaces", "ABC" + Home + "X", "XBC", 1},
    {"overwrite extends at the end", "AB" + Left + "XY", "AXY", 3},
    {"insert goes before", "ABC" + Home + Ins + "X", "XABC", 1},
    {"Left ends insert mode", "ABC" + Home + Ins + Right + Left + "X", "XBC", 1},
    {"Ctrl-J ends insert mode", "AB" + Home + Ins + CtrlJ + "X", "XB", 1},
    {"Ins twice is overwrite", "AB" + Home + Ins + Ins + "X", "XB", 1},
    {"Backspace at 0 takes the character under the cursor", "ABC" + Home + Backspace, "BC", 0},
    {"Backspace in the middle", "ABC" + Left + Backspace, "AC", 1},
    {"Backspace keeps insert mode", "ABC" + Left + Ins + Backspace + "X", "AXC", 2},
    {"Del at the end does nothing", "ABC" + Del, "ABC", 3},
    {"Del in the middle", "ABC" + Home + Del, "BC", 0},
    {"Right moves", "AB" + Home + Right, "AB", 1},
    {"Right at the end types a blank", "AB" + Right, "AB ", 3},
    {"Right at the end of nothing", Right, " ", 1},
    {"Left at 0 stays", "A" + Home + Left, "A", 0},
    {"End", "ABC" + Home + End, "ABC", 3},
    {"Esc erases all", "ABC" + Left + Esc, "", 0},
    {"Ctrl-End erases to the end", "ABCDEF" + Home + Right + Right + CtrlEnd, "AB", 2},
    {"Tab at 0", Tab, std::string(8, ' '), 8},
    {"Tab at 5", "ABCDE" + Tab, "ABCDE   ", 8},
    {"Tab at 8", "ABCDEFGH" + Tab, "ABCDEFGH        ", 16},
    {"Tab inserts in insert mode", "AB" + Home + Ins + Tab, "        AB", 8},
    {"Tab overwrites", "ABCDEFGHIJ" + Home + Tab, "        IJ", 8},
    {"Ctrl-Right to the next word", "ABC DEF" + Home + CtrlRight, "ABC DEF", 4},
    {"Ctrl-Right from the last word", "ABC DEF" + Home + CtrlRight + CtrlRight, "ABC DEF", 7},
    {"Ctrl-Left to this word's start", "ABC DEF" + CtrlLeft, "ABC DEF", 4},
    {"Ctrl-Left twice", "ABC DEF" + CtrlLeft + CtrlLeft, "ABC DEF", 0},
    {"Ctrl-Left from inside a word", "ABC DEF" + Left + CtrlLeft, "ABC DEF", 4},
    {"separators are every non-alphanumeric", "a1,-.z9" + Home + CtrlRight, "a1,-.z9", 5},
    {"Ctrl-Left over trailing separators", "ab  " + CtrlLeft, "ab  ", 0},
    {"Enter goes to the end", "ABC" + Home + "\r", "ABC", 3},
    {"keys without a meaning change nothing", "AB\x1b[A\x1bOP\x07" + Left, "AB", 1},
};

class LineEditKeys : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditKeys, GiveTextAndPosition) {
  const EditCase& c = GetParam();
  LineEdit edit;
  // Keys go in singly, without a console, so neither grouping nor refused pastes play a part here.
  for (KeyPress key : Keys(c.keys)) ApplyKey(edit, key);
  EXPECT_EQ(edit.Text, c.text) << c.name;
  EXPECT_EQ(edit.Position, c.position) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, LineEditKeys, testing::ValuesIn(EditCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(LineEdit, TheLimitRefusesGrowthButNotReplacement) {
  LineEdit edit{std::string(250, 'a'), 250, false};
  // 250 and 6 make 256, one too many, and none of the six is entered. Five make exactly 255, and
  // the result is then the position at which they went in.
  EXPECT_EQ(EnterTyped(edit, "bbbbbb"), std::nullopt) << "256 characters";
  EXPECT_EQ(edit.Text, std::string(250, 'a'));
  EXPECT_EQ(edit.Position, 250u);
  EXPECT_EQ(EnterTyped(edit, "bbbbb"), 250u);
  EXPECT_EQ(edit.Text.size(), 255u);

  edit.Position = 0;
  EXPECT_EQ(EnterTyped(edit, std::string(16, 'c')), 0u) << "replacing grows nothing";
  edit.Position = 250;
  // Five of the six would replace 250 to 254 and the sixth would make the text 256 long, so the
  // whole group is refused.
  EXPECT_EQ(EnterTyped(edit, "dddddd"), std::nullopt) << "replaces 5, would add 1";
  edit.InsertMode = true;
  edit.Position = 0;
  // In insert mode even one character grows a full text, although the same key would replace one
  // in overwrite mode.
  EXPECT_EQ(EnterTyped(edit, "e"), std::nullopt);
  EXPECT_EQ(edit.Text.substr(0, 16), std::string(16, 'c'));
}

// A console on a cleared screen with the cursor where the answer starts.
class LineInputTest : public testing::Test {
 protected:
  // Sets the cell where the answer begins. A test that prints something afterwards has to move the
  // cursor back before it runs the input.
  void Start(int row, int column) {
    con.Screen.ClearScreen();
    con.Screen.MoveCursor(row, column);
  }
  std::string Run() {
    std::string text = LineInput(con);
    // Bells and cells still held by the screen reach the terminal's output only with this, and the
    // tests count bells there.
    con.Flush();
    return text;
  }

  // Declared before con, which is built on it and has to be destroyed first.
  ScriptTerminal term{"", true};
  Console con{term};
};

TEST_F(LineInputTest, EnterAtOnceReturnsNothingAndChangesNothing) {
  term.Later("\r");
  Start(5, 10);
  Cells before = con.Screen.AllCells();
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(con.Screen.AllCells(), before);
  EXPECT_EQ(con.Screen.Row(), 5);
  EXPECT_EQ(con.Screen.Column(), 10);
  EXPECT_EQ(Bells(term.Output()), 0);
}

TEST_F(LineInputTest, EchoesInTheColoursInForceAndReturnsTheWholeText) {
  term.Later(" ab c ").Later(Home + Right).Later("\r");
  Start(5, 10);
  con.Screen.SetColours(15, 0);
  EXPECT_EQ(Run(), " ab c ") << "Enter in the middle, blanks kept";
  // Column 10 is index 9 of the row's text. The answer starts with a blank, so its a stands in
  // column 11.
  EXPECT_EQ(RowText(con.Screen, 5).substr(9, 6), " ab c ");
  EXPECT_EQ(con.Screen.At(5, 11), (Cell{'a', 15, 0}));
  EXPECT_EQ(con.Screen.Cursor, CursorShape::Hidden);
}

TEST_F(LineInputTest, ErasingLeavesBlanksInTheColoursInForce) {
  term.Later("abcdef").Later(Left + Left + Backspace).Later(Esc).Later("\r");
  Start(3, 1);
  con.Screen.SetColours(14, 0);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(RowText(con.Screen, 3).substr(0, 8), std::string(8, ' '));
  // Backspace had already shortened the text by the d, so column 6 was out of use before Esc came.
  // It must still end up as a blank in the new colours.
  EXPECT_EQ(con.Screen.At(3, 6), (Cell{' ', 14, 0}));
}

TEST_F(LineInputTest, DeletingInTheMiddleShiftsTheRestLeft) {
  term.Later("abcdef").Later(Home + Right + Del).Later("\r");
  Start(3, 1);
  EXPECT_EQ(Run(), "acdef");
  // The cell after the shortened text has to be blanked, or the old f would stay behind a second
  // time.
  EXPECT_EQ(RowText(con.Screen, 3).substr(0, 7), "acdef  ");
}

TEST_F(LineInputTest, WrapsFromColumn80ToTheNextRow) {
  term.Later("0123456789").Later("\r");
  Start(3, 75);
  EXPECT_EQ(Run(), "0123456789");
  // Columns 75 to 80 take six characters. The other four go to row 4, with the cursor in column 5
  // after them.
  EXPECT_EQ(RowText(con.Screen, 3).substr(74), "012345");
  EXPECT_EQ(RowText(con.Screen, 4).substr(0, 5), "6789 ");
  EXPECT_EQ(con.Screen.Row(), 4);
  EXPECT_EQ(con.Screen.Column(), 5);
}

TEST_F(LineInputTest, ATextEndingInColumn80OpensTheNextRowWithABlank) {
  term.Later("0123456789").Later("\r");
  Start(3, 71);
  con.Screen.MoveCursor(4, 1);
  con.Screen.Print("ZZ");
  con.Screen.MoveCursor(3, 71);
  EXPECT_EQ(Run(), "0123456789");
  EXPECT_EQ(RowText(con.Screen, 3).substr(70), "0123456789");
  // The ten characters end exactly in column 80, so the cursor's cell is the first one of row 4.
  // It is blanked there, which costs the first Z and leaves the second.
  EXPECT_EQ(RowText(con.Screen, 4).substr(0, 2), " Z");
  EXPECT_EQ(con.Screen.Row(), 4);
  EXPECT_EQ(con.Screen.Column(), 1);
}

// From column 26, row 23 takes 55 characters and row 24 takes 80, which leaves 5 of the 140. Rows
// 1 to 24 scroll up once to make room, row 25 stays, and the remembered start has to move from row
// 23 to 22 or Home would land in the wrong row.
TEST_F(LineInputTest, GrowingPastRow24ScrollsRows1To24AndTheStartMovesUp) {
  std::string text(140, 'x');
  term.Later(text).Later(Home).Later("\r");
  Start(23, 26);
  con.Screen.MoveCursor(1, 1);
  con.Screen.Print("first row");
  con.Screen.MoveCursor(2, 1);
  con.Screen.Print("second row");
  con.Screen.MoveCursor(25, 1);
  con.Screen.Print("bottom row");
  con.Screen.MoveCursor(23, 26);

  EXPECT_EQ(Run(), text);
  EXPECT_EQ(RowText(con.Screen, 1).substr(0, 10), "second row");
  EXPECT_EQ(RowText(con.Screen, 22).substr(25), std::string(55, 'x'));
  EXPECT_EQ(RowText(con.Screen, 23), std::string(80, 'x'));
  EXPECT_EQ(RowText(con.Screen, 24).substr(0, 6), "xxxxx ");
  EXPECT_EQ(RowText(con.Screen, 25).substr(0, 10), "bottom row");
  EXPECT_EQ(con.Screen.Row(), 22) << "Home goes to the start cell, scrolled up";
  EXPECT_EQ(con.Screen.Column(), 26);
}

// 55 and 80 make exactly 135, so the text itself fits. The cursor after it needs a cell too, and
// that alone scrolls the screen by one row and leaves row 24 blank.
TEST_F(LineInputTest, FillingRow24ToColumn80ScrollsForTheCursorCell) {
  std::string text(135, 'x');
  term.Later(text).Later("\r");
  Start(23, 26);
  con.Screen.MoveCursor(1, 1);
  con.Screen.Print("first row");
  con.Screen.MoveCursor(23, 26);
  EXPECT_EQ(Run(), text);
  EXPECT_EQ(RowText(con.Screen, 1).substr(0, 9), std::string(9, ' '));
  EXPECT_EQ(RowText(con.Screen, 23), std::string(80, 'x'));
  EXPECT_EQ(RowText(con.Screen, 24), std::string(80, ' '));
  EXPECT_EQ(con.Screen.Row(), 24);
  EXPECT_EQ(con.Screen.Column(), 1);
}

TEST_F(LineInputTest, Takes255CharactersAndRefusesThe256thWithOneBeep) {
  std::string text(255, 'a');
  term.Later(text).Later("b").Later("c").Later("\r");
  Start(1, 1);
  EXPECT_EQ(Run(), text);
  // b and c arrive separately, and each is refused with a beep of its own.
  EXPECT_EQ(Bells(term.Output()), 2);
  // 255 is three rows of 80 and 15 more, so the last character stands in row 4, column 15.
  EXPECT_EQ(RowText(con.Screen, 4).substr(14, 2), "a ");
}

TEST_F(LineInputTest, AGroupTypedAheadIsRefusedWhole) {
  // Eight characters arrive together, 5 would fit: the group goes in whole or not at all.
  term.Later(std::string(250, 'a')).Later("bcdefghi").Later("\r");
  Start(1, 1);
  EXPECT_EQ(Run(), std::string(250, 'a'));
  EXPECT_EQ(Bells(term.Output()), 1);
  EXPECT_EQ(RowText(con.Screen, 4).substr(9, 2), "a ");
}

TEST_F(LineInputTest, TypeAheadIsEnteredInGroupsOf16) {
  // 256 characters at once: the 16th group would make 256 and is refused, the first 15 stay.
  term.Later(std::string(256, 'a')).Later("\r");
  Start(1, 1);
  EXPECT_EQ(Run(), std::string(240, 'a'));
  EXPECT_EQ(Bells(term.Output()), 1);
}

// 300 characters pasted at once, each position telling which one it was.
std::string Pasted300() {
  std::string text;
  // The pattern repeats after 36 characters, so a loss or shift of fewer places changes the text,
  // which a run of one letter would hide.
  for (int i = 0; i < 300; ++i) text += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  return text;
}

TEST_F(LineInputTest, ALongPasteKeepsItsStartAndLosesAllAfterTheRefusedGroup) {
  // Before, the last 12 characters fitted after the refused groups: 1-240 then 289-300.
  const std::string paste = Pasted300();
  term.Later(paste).Later("\r");
  Start(1, 1);
  EXPECT_EQ(Run(), paste.substr(0, 240));
  EXPECT_EQ(Bells(term.Output()), 1);
}

TEST_F(LineInputTest, AKeyThatTypesNothingEndsARefusedPasteAndActs) {
  // The refusal ends at Backspace, which erases; the characters after it type again, in
  // groups: XY and 14 z's fill the 255, the next 16 z's are refused with the 10 after them.
  const std::string paste = Pasted300();
  term.Later(paste + Backspace + "XY" + std::string(40, 'z')).Later("\r");
  Start(1, 1);
  // Backspace takes one off the 240 entered, and 239, 2 and 14 make 255.
  EXPECT_EQ(Run(), paste.substr(0, 239) + "XY" + std::string(14, 'z'));
  EXPECT_EQ(Bells(term.Output()), 2) << "the paste's, then the z's";
}

TEST_F(LineInputTest, ARefusedPasteEndsWithThePasteAndAKeyTypedAfterItIsEntered) {
  // The paste's rest goes with its refused group; the Z, typed by hand once the paste is
  // over, is entered.
  const std::string paste = Pasted300();
  // Nothing marks the paste's end here. The Z coming as an arrival of its own is what tells it
  // from the refused rest.
  term.Later(paste).Later("Z").Later("\r");
  Start(1, 1);
  EXPECT_EQ(Run(), paste.substr(0, 240) + "Z");
  EXPECT_EQ(Bells(term.Output()), 1);
}

// Where the terminal marks pastes, the refusal ends at the paste's end marker, however
// the paste and the keys after it arrive: a Z in the same read is entered, the rest of a
// paste that a slow link delays is still refused, and a second paste types.
TEST(LineInputPaste, ARefusedMarkedPasteEndsAtItsEndMarker) {
  const std::string paste = Pasted300();
  const std::string start(PasteStartBytes), end(PasteEndBytes);
  // In the second case the refusal begins in the first arrival, at character 241, and has to last
  // over the pause: the 20 characters left would otherwise be entered, as hand typing is after an
  // unmarked paste. In the third case xy is accepted because a new paste starts without the old
  // refusal.
  struct Case {
    const char* name;
    std::vector<std::string> arrivals;
    std::string answer;
  } cases[] = {
      {"a key right behind the paste", {start + paste + end + "Z"}, paste.substr(0, 240) + "Z"},
      {"the paste cut by a pause",
       {start + paste.substr(0, 280), paste.substr(280) + end, "Z"},
       paste.substr(0, 240) + "Z"},
      {"a second paste", {start + paste + end + start + "xy" + end}, paste.substr(0, 240) + "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptTerminal term{"", true};
    // One arrival for each string, so the way a case is split up is the way the console reads it.
    for (const std::string& bytes : c.arrivals) term.Later(bytes);
    term.Later("\r");
    Console con{term};
    con.Screen.ClearScreen();
    con.Screen.MoveCursor(1, 1);
    EXPECT_EQ(LineInput(con), c.answer);
    con.Flush();
    EXPECT_EQ(Bells(term.Output()), 1);
  }
}

TEST_F(LineInputTest, KeysTypedOneByOneAfterARefusedKeyStillType) {
  // One key at a time is a group of one: a Tab refused at 250 stops nothing after it.
  term.Later(std::string(250, 'a')).Later(Tab).Later("b").Later("\r");
  Start(1, 1);
  // The tab stop after 250 is 256, so Tab would need six blanks and pass the limit. The b adds one
  // and fits.
  EXPECT_EQ(Run(), std::string(250, 'a') + "b");
  EXPECT_EQ(Bells(term.Output()), 1);
}

TEST_F(LineInputTest, AScriptsEnterEndsARefusedPasteAndTheNextAnswerIsItsOwn) {
  const std::string paste = Pasted300();
  term.Later(paste + "\rnext\r");
  Start(1, 1);
  // Everything arrives together. Enter ends both the refusal and this answer, and "next" has to
  // stay queued for the second call.
  EXPECT_EQ(LineInput(con), paste.substr(0, 240));
  con.Screen.MoveCursor(10, 1);
  EXPECT_EQ(LineInput(con), "next");
}

TEST_F(LineInputTest, KeysWithoutAMeaningBeepOnceAndFunctionKeysDoNothing) {
  term.Later("a\x1b[A").Later("\x1bOP\x1b[24~").Later("\x07").Later("\r");
  Start(1, 1);
  EXPECT_EQ(Run(), "a");
  // The up arrow and the byte \x07 beep once each. F1 and F12, which come between them, are
  // silent.
  EXPECT_EQ(Bells(term.Output()), 2);
}

TEST_F(LineInputTest, CtrlTTogglesTheKeyLine) {
  term.Later("\x14").Later("\r");
  Start(1, 1);
  Run();
  EXPECT_TRUE(con.Screen.KeyLineOn());
  EXPECT_EQ(RowText(con.Screen, 25).substr(0, 10), "1       2 ");
}

TEST_F(LineInputTest, CtrlCStopsWithBreakAtTheEditingPosition) {
  term.SetOutputIsTerminal(false);  // no key wait
  term.Later("ABC").Later(Left + Left).Later("\x03");
  Start(7, 5);
  // Caught by hand, not with EXPECT_THROW, because the exit status is checked as well.
  try {
    LineInput(con);
    FAIL() << "LineInput returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.Status, 0);
  }
  // Two Lefts from the end of ABC leave the cursor on B. The message starts there and overwrites
  // the rest of the answer.
  EXPECT_EQ(RowText(con.Screen, 7).substr(4, 9), "A*Break* ");
}

TEST_F(LineInputTest, ABreakThatArrivedEarlierActsAtTheFirstWait) {
  term.SetOutputIsTerminal(false);
  term.BreakNow();
  term.Later("ABC\r");
  Start(7, 5);
  EXPECT_THROW(LineInput(con), ProgramExit);
  // The break is seen before any key is taken, so no ABC is echoed and the message stands in the
  // answer's first cell.
  EXPECT_EQ(RowText(con.Screen, 7).substr(4, 8), "*Break* ");
}

TEST_F(LineInputTest, TheEndOfInputIsError62) {
  term.Later("abc");
  Start(1, 1);
  // The abc typed so far isn't returned as an answer: without an Enter the end of input stops the
  // program.
  EXPECT_EQ(StopOf([&] { LineInput(con); }), 62);
}

// Typing ahead enters characters, Tab's blanks and Right's blank at the end in groups of
// up to 16; key by key each enters at once, as ApplyKey does. Random scripts (a fixed seed)
// whose text stays below the limit, so that no group is refused where single keys are
// not, must end with the same text and the same echo either way.
TEST(LineInput, TypedAheadAndKeyByKeyGiveTheSameTextAndEcho) {
  const std::vector<std::string> tokens = {"a", "b",   "Z",     "7",      " ",       ",", Tab,
                                           Tab, Right, Right,   Left,     Home,      End, Backspace,
                                           Del, Ins,   CtrlEnd, CtrlLeft, CtrlRight, Esc};
  std::mt19937 random(4242);
  for (int script = 0; script < 300; ++script) {
    std::vector<std::string> keys(1 + random() % 24);
    // The generator's sequence is fixed by the standard and is reduced with a plain remainder, so
    // every library gives the same scripts.
    for (std::string& key : keys) key = tokens[random() % tokens.size()];
    LineEdit model;
    std::string burst;
    for (const std::string& key : keys) {
      // Each token is decoded by itself, as it will be when it arrives alone in the typed run.
      for (KeyPress press : Keys(key)) ApplyKey(model, press);
      burst += key;
    }
    // A script has at most 24 keys and the most a key adds is a Tab's 8 blanks, so 192 is the
    // longest text possible. The check guards this if the tokens or the count change.
    ASSERT_LT(model.Text.size(), 240u);
    SCOPED_TRACE(testing::PrintToString(burst));

    // The whole script and its Enter are there at once, which gives the console the chance to
    // group. The typed terminal below delivers one token per arrival.
    ScriptTerminal ahead(burst + "\r", true);
    Console ahead_console(ahead);
    ahead_console.Screen.ClearScreen();
    // Starting in column 70 leaves 11 cells in the row, so longer texts compare the echo across a
    // wrap as well.
    ahead_console.Screen.MoveCursor(3, 70);
    ScriptTerminal typed("", true);
    for (const std::string& key : keys) typed.Later(key);
    typed.Later("\r");
    Console typed_console(typed);
    typed_console.Screen.ClearScreen();
    typed_console.Screen.MoveCursor(3, 70);

    EXPECT_EQ(LineInput(ahead_console), model.Text);
    EXPECT_EQ(LineInput(typed_console), model.Text);
    EXPECT_EQ(ahead_console.Screen.AllCells(), typed_console.Screen.AllCells());
  }
}

// Records the cursor shape of the screen each time the console blocks for a key.
class ShapeRecorder : public ScriptTerminal {
 public:
  using ScriptTerminal::ScriptTerminal;
  ReadResult Read(std::string& out, int timeout_ms) override {
    // Only a wait without a time limit is recorded, as that is when the console blocks for the
    // user. Until a test sets screen nothing is recorded, because the Console that owns it is
    // built after the terminal.
    if (timeout_ms < 0 && screen != nullptr) shapes.push_back(screen->Cursor);
    return ScriptTerminal::Read(out, timeout_ms);
  }
  const TextScreen* screen = nullptr;
  std::vector<CursorShape> shapes;
};

TEST(LineInput, ShowsTheInsertModeInTheCursorWhileWaitingOnly) {
  ShapeRecorder term("", true);
  term.Later("a").Later(Ins).Later("b").Later("\r");
  Console con(term);
  term.screen = &con.Screen;
  con.Screen.ClearScreen();
  EXPECT_EQ(LineInput(con), "ab");
  // The four shapes belong to the waits for a, Ins, b and Enter. Ins takes effect from the third
  // wait on, and typing b doesn't end insert mode.
  EXPECT_EQ(term.shapes,
            (std::vector<CursorShape>{CursorShape::Underline, CursorShape::Underline,
                                      CursorShape::HalfBlock, CursorShape::HalfBlock}));
  EXPECT_EQ(con.Screen.Cursor, CursorShape::Hidden);
}

}  // namespace
}  // namespace zelkora
