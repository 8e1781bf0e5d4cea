#include "cells/key_decoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "support/key_presses.h"
#include "support/test_name.h"

namespace zelkora {
namespace {

const KeyPress Nothing = K(Key::NoMeaning);

// One name for each Key, in its order: a key added to keys.h without a name here fails the
// build instead of reading past the array.
constexpr const char* KeyNames[] = {
    "Char",  "Enter",    "Backspace", "Del",     "Left",     "Right",     "Home",
    "End",   "CtrlLeft", "CtrlRight", "CtrlEnd", "Esc",      "Ins",       "Tab",
    "CtrlJ", "CtrlT",    "CtrlC",     "Break",   "Function", "NoMeaning", "Modifier"};
static_assert(std::size(KeyNames) == static_cast<std::size_t>(Key::Modifier) + 1);

std::string Name(KeyPress key) {
  std::string name = KeyNames[static_cast<int>(key.Kind)];
  if (key.Kind == Key::Char || key.Kind == Key::Function) name += std::to_string(key.Code);
  return name;
}

// Feeds the bytes as one burst, then lets the timer run out as the keyboard would.
std::string Decode(const std::string& bytes, Charset charset = Charset::Utf8) {
  KeyDecoder decoder(charset);
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Expire();
  std::string keys;
  while (std::optional<KeyPress> key = decoder.Next())
    keys += (keys.empty() ? "" : " ") + Name(*key);
  return keys;
}

std::string Names(const std::vector<KeyPress>& keys) {
  std::string names;
  for (KeyPress key : keys) names += (names.empty() ? "" : " ") + Name(key);
  return names;
}

struct Case {
  const char* family;
  std::string bytes;
  std::vector<KeyPress> keys;
};

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesTheTerminalsBytes) {
  const Case& c = GetParam();
  EXPECT_EQ(Decode(c.bytes), Names(c.keys)) << c.family;
}

// "xterm_CtrlLeft_CtrlRight": the family and the keys; a second case of the same family and
// keys in a table gets "_2", and so on.
template <std::size_t N>
auto NamedByKeys(const Case (&cases)[N]) {
  return [&cases](const testing::TestParamInfo<Case>& info) {
    auto base = [](const Case& c) { return TestName(std::string(c.family) + " " + Names(c.keys)); };
    const std::string name = base(cases[info.index]);
    int same = 1;
    for (std::size_t i = 0; i < info.index; ++i) same += base(cases[i]) == name;
    return same == 1 ? name : name + "_" + std::to_string(same);
  };
}

const Case AllTerminals[] = {
    {"all", "\r", {K(Key::Enter)}},
    {"all", "\n", {K(Key::CtrlJ)}},
    {"all", "\x7f", {K(Key::Backspace)}},
    {"all", "\b", {K(Key::Backspace)}},
    {"all", "\t", {K(Key::Tab)}},
    {"all", "\x03", {K(Key::CtrlC)}},
    {"all", "\x1b[D\x1b[C", {K(Key::Left), K(Key::Right)}},
    {"all", "\x1b[A\x1b[B", {Nothing, Nothing}},
    {"all", "\x1b[2~\x1b[3~", {K(Key::Ins), K(Key::Del)}},
    {"all", "\x1b[5~\x1b[6~", {Nothing, Nothing}},
    {"all", "\x1b[Z", {Nothing}},  // Shift-Tab
    {"all", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {Fn(5), Fn(6), Fn(7), Fn(8)}},
    {"all", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {Fn(9), Fn(10), Fn(11), Fn(12)}},
};
INSTANTIATE_TEST_SUITE_P(All, KeyDecoderTable, testing::ValuesIn(AllTerminals),
                         NamedByKeys(AllTerminals));

const Case XtermVte[] = {
    {"xterm", "\x1b[H\x1b[F", {K(Key::Home), K(Key::End)}},
    {"xterm", "\x1bOH\x1bOF", {K(Key::Home), K(Key::End)}},  // cursor keys left in app mode
    {"xterm", "\x1b[1;5D\x1b[1;5C", {K(Key::CtrlLeft), K(Key::CtrlRight)}},
    {"xterm", "\x1b[1;5F", {K(Key::CtrlEnd)}},
    {"xterm", "\x1b[1;5H", {Nothing}},                    // Ctrl-Home
    {"xterm", "\x1b[5;5~\x1b[6;5~", {Nothing, Nothing}},  // Ctrl-PgUp, Ctrl-PgDn
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Fn(1), Fn(2), Fn(3), Fn(4)}},
    {"xterm", "\x1b[1;3D\x1b[15;3~", {Nothing, Nothing}},  // Alt-Left, Alt-F5
    {"xterm", "\x1b[1;2D\x1b[1;6C", {Nothing, Nothing}},   // Shift-, Ctrl-Shift-arrows
    {"xterm", "\x1b[15;2~\x1b[1;5P", {Nothing, Nothing}},  // Shift-F5, Ctrl-F1
    {"xterm", "\x1b[1;5R", {Nothing}},                     // Ctrl-F3, or a position report
    {"xterm", "\x1b[12;40R", {Nothing}},                   // a position report
    {"vte",
     "\x1b"
     "a\x1b"
     "1",
     {Nothing, Nothing}},              // Alt-a, Alt-1
    {"xterm", "\xc3\xa1", {Ch(160)}},  // 8-bit meta Alt-a reads as a
};
INSTANTIATE_TEST_SUITE_P(XtermVte, KeyDecoderTable, testing::ValuesIn(XtermVte),
                         NamedByKeys(XtermVte));

const Case TmuxLinux[] = {
    {"tmux", "\x1b[1~\x1b[4~", {K(Key::Home), K(Key::End)}},
    {"tmux", "\x1b[4;5~", {K(Key::CtrlEnd)}},
    {"tmux", "\x1b[1;5D", {K(Key::CtrlLeft)}},
    {"linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {Fn(1), Fn(2), Fn(3), Fn(4), Fn(5)}},
    {"linux", "\x1b\t", {Nothing}},  // Shift-Tab (Meta_Tab)
    {"linux", "\x1b[[Z", {Nothing}},
};
INSTANTIATE_TEST_SUITE_P(TmuxLinux, KeyDecoderTable, testing::ValuesIn(TmuxLinux),
                         NamedByKeys(TmuxLinux));

// rxvt-unicode's defaults (its terminfo k* entries) and st's, keypad in normal mode.
const Case RxvtSt[] = {
    {"rxvt", "\x1b[7~\x1b[8~\x1b[8^", {K(Key::Home), K(Key::End), K(Key::CtrlEnd)}},
    {"rxvt", "\x1bOd\x1bOc", {K(Key::CtrlLeft), K(Key::CtrlRight)}},
    {"rxvt", "\x1bOa\x1bOb\x1b[7^", {Nothing, Nothing, Nothing}},  // Ctrl-Up, -Down, -Home
    // Shift forms: $ ends the sequence, and the key after it is a key of its own.
    {"rxvt", "\x1b[7$a\x1b[8$b", {Nothing, Ch('a'), Nothing, Ch('b')}},
    {"rxvt", "\x1b[2$\x1b[3$\x1b[5$\x1b[23$x", {Nothing, Nothing, Nothing, Nothing, Ch('x')}},
    {"rxvt", "\x1b[a\x1b[b\x1b[c\x1b[dx", {Nothing, Nothing, Nothing, Nothing, Ch('x')}},
    {"rxvt", "\x1b[7@\x1b[2^", {Nothing, Nothing}},  // Ctrl-Shift-Home, Ctrl-Ins
    {"st", "\x1b[4h\x1b[P", {K(Key::Ins), K(Key::Del)}},
    {"st", "\x1b[H\x1b[4~\x1b[J", {K(Key::Home), K(Key::End), K(Key::CtrlEnd)}},
    {"st", "\x1b[1;5D\x1b[1;5C", {K(Key::CtrlLeft), K(Key::CtrlRight)}},
    // Ctrl-Ins, Ctrl-Del, Shift-Ins, Shift-Del, Shift-Home
    {"st", "\x1b[L\x1b[M\x1b[4l\x1b[2K\x1b[2J", {Nothing, Nothing, Nothing, Nothing, Nothing}},
};
INSTANTIATE_TEST_SUITE_P(RxvtSt, KeyDecoderTable, testing::ValuesIn(RxvtSt), NamedByKeys(RxvtSt));

const Case Putty[] = {
    {"putty", "\x1bOD\x1bOC", {K(Key::CtrlLeft), K(Key::CtrlRight)}},  // Ctrl-arrows
    {"putty", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Fn(1), Fn(2), Fn(3), Fn(4)}},
    {"putty", "\x1bOw", {K(Key::End)}},    // rxvt mode
    {"putty", "\x1b\x1b[A", {Nothing}},    // Alt-Up
    {"putty", "\x1b\x1b[17~", {Nothing}},  // Alt-F6
    {"putty", "\x1b\x1bOP", {Nothing}},    // Alt-F1
};
INSTANTIATE_TEST_SUITE_P(Putty, KeyDecoderTable, testing::ValuesIn(Putty), NamedByKeys(Putty));

const Case SyncTerm[] = {
    {"syncterm", "\x1b[H\x1b[K", {K(Key::Home), K(Key::End)}},
    {"syncterm", "\x1b[@", {K(Key::Ins)}},
    {"syncterm", "\x1b[V\x1b[U", {Nothing, Nothing}},  // PgUp, PgDn
};
INSTANTIATE_TEST_SUITE_P(SyncTerm, KeyDecoderTable, testing::ValuesIn(SyncTerm),
                         NamedByKeys(SyncTerm));

const Case ControlKeys[] = {
    {"ctrl aliases", "\x1d\x1c\x0b\x0e", {K(Key::Left), K(Key::Right), K(Key::Home), K(Key::End)}},
    {"ctrl aliases",
     "\x02\x06\x05\x15",
     {K(Key::CtrlLeft), K(Key::CtrlRight), K(Key::CtrlEnd), K(Key::Esc)}},
    {"ctrl aliases",
     "\x12\x14\x0d\x08",
     {K(Key::Ins), K(Key::CtrlT), K(Key::Enter), K(Key::Backspace)}},
    {"no meaning",
     std::string("\x07\x0c\x1e\x1f\0", 5),
     {Nothing, Nothing, Nothing, Nothing, Nothing}},
    {"typed", "\x01\x04\x0f\x10\x11\x13", {Ch(1), Ch(4), Ch(15), Ch(16), Ch(17), Ch(19)}},
    {"typed", "\x16\x17\x18\x19\x1a", {Ch(22), Ch(23), Ch(24), Ch(25), Ch(26)}},
};
INSTANTIATE_TEST_SUITE_P(Control, KeyDecoderTable, testing::ValuesIn(ControlKeys),
                         NamedByKeys(ControlKeys));

const Case Text[] = {
    {"ascii", " Az~", {Ch(32), Ch('A'), Ch('z'), Ch('~')}},
    {"utf-8", "\xe2\x88\x9a", {Ch(251)}},                        // √
    {"utf-8", "\xc3\xa9\xc2\xa0", {Ch(130), Ch(255)}},           // é, no-break space
    {"utf-8", "\xe2\x98\xba\xe2\x8c\x82", {Ch(1), Ch(127)}},     // ☺ and ⌂ type codes 1 and 127
    {"utf-8", "\xe2\x82\xac", {Nothing}},                        // € is not in code page 437
    {"utf-8", "\xf0\x9f\x98\x80", {Nothing}},                    // nor is an emoji
    {"bad utf-8", "\x80\xff", {Nothing, Nothing}},               // stray continuation, FF
    {"bad utf-8", "\xc0\xaf", {Nothing, Nothing}},               // overlong /
    {"bad utf-8", "\xed\xa0\x80", {Nothing, Nothing, Nothing}},  // a surrogate
    {"bad utf-8",
     "\xc3"
     "A",
     {Nothing, Ch('A')}},                  // cut short by a new character
    {"bad utf-8", "\xe2\x88", {Nothing}},  // cut short by the end
};
INSTANTIATE_TEST_SUITE_P(Text, KeyDecoderTable, testing::ValuesIn(Text), NamedByKeys(Text));

const Case Escapes[] = {
    {"lone esc", "\x1b", {K(Key::Esc)}},
    {"esc esc", "\x1b\x1b", {K(Key::Esc), K(Key::Esc)}},
    {"esc esc alt-x", "\x1b\x1bx", {K(Key::Esc), Nothing}},
    {"alt-enter", "\x1b\r", {Nothing}},
    {"alt-utf-8", "\x1b\xc3\xa9x", {Nothing, Ch('x')}},
    {"alt-utf-8 broken", "\x1b\xdbZx\x1b\xdb\r", {Nothing, Ch('x'), Nothing, K(Key::Enter)}},
    {"unknown csi", "\x1b[?1049h\x1b[I\x1b[<0;3;4M", {Nothing, Nothing, Nothing}},
    {"unknown ~", "\x1b[202~\x1b[99~", {Nothing, Nothing}},
    {"sub-parameters", "\x1b[1:5D", {Nothing}},
    {"intermediate", "\x1b[2 q", {Nothing}},
    {"cut by a byte", "\x1b[1;5\rA", {Nothing, K(Key::Enter), Ch('A')}},
    {"cut by esc", "\x1b[1\x1b[D", {Nothing, K(Key::Left)}},
    {"cut by the end", "\x1b[", {Nothing}},
    {"ss3 cut", "\x1bO", {Nothing}},
    {"ss3 cut by a byte", "\x1bO\x7f", {Nothing, K(Key::Backspace)}},
    {"linux cut", "\x1b[[\r", {Nothing, K(Key::Enter)}},
    {"not linux after all", "\x1b[[12~x", {Nothing, Ch('x')}},
};
INSTANTIATE_TEST_SUITE_P(Escapes, KeyDecoderTable, testing::ValuesIn(Escapes),
                         NamedByKeys(Escapes));

TEST(KeyDecoder, AnOverlongSequenceIsOneKeyAndNeverText) {
  std::string bytes = "\x1b[" + std::string(60, '1') + "~x";
  EXPECT_EQ(Decode(bytes), "NoMeaning Char120");
  // Cut inside the dropped rest: the interrupting byte still counts.
  EXPECT_EQ(Decode("\x1b[" + std::string(40, ';') + "\r"), "NoMeaning Enter");
}

TEST(KeyDecoder, PendsUntilTheSequenceEndsOrExpires) {
  KeyDecoder decoder;
  for (char byte : std::string("\x1b[1;5")) {
    decoder.Feed(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(decoder.Pending());
    EXPECT_EQ(decoder.Next(), std::nullopt);
  }
  decoder.Feed('D');
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), K(Key::CtrlLeft));

  decoder.Feed(0x1b);
  EXPECT_TRUE(decoder.Pending());
  decoder.Expire();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), K(Key::Esc));
  EXPECT_EQ(decoder.Next(), std::nullopt);
}

TEST(KeyDecoder, ResetDropsThePartialSequenceAndUntakenKeys) {
  KeyDecoder decoder;
  for (char byte : std::string("ab\x1b[")) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Reset();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), std::nullopt);
  decoder.Feed('D');
  EXPECT_EQ(decoder.Next(), Ch('D')) << "the reset forgot the CSI";
}

// A paste's markers are no keys, fed whole or a byte at a time; the keys between them carry
// the paste's number, a new one for each paste, and the keys outside a paste none. A reset
// drops a paste whose end marker went with the bytes dropped.
TEST(KeyDecoder, TakesAPastesMarkersAsNoKeysAndNumbersItsKeys) {
  const std::string bytes =
      "a\x1b[200~1\r\x1b[201~b\x1b[200~\x1b[D\x1b[201~\x1b[200~\t\x1b[201~\x1b\x1b[200~z";
  // The Esc typed right before the last paste is a key of its own.
  const std::vector<KeyPress> keys = {Ch('a'),     {Key::Char, '1', 1}, {Key::Enter, 0, 1},
                                      Ch('b'),     {Key::Left, 0, 2},   {Key::Tab, 0, 3},
                                      K(Key::Esc), {Key::Char, 'z', 4}};
  for (bool bytewise : {false, true}) {
    SCOPED_TRACE(bytewise);
    KeyDecoder decoder;
    std::vector<KeyPress> got;
    for (char byte : bytes) {
      decoder.Feed(static_cast<std::uint8_t>(byte));
      if (bytewise && !decoder.Pending()) decoder.Expire();
    }
    decoder.Expire();
    while (std::optional<KeyPress> key = decoder.Next()) got.push_back(*key);
    EXPECT_EQ(got, keys);
  }
  KeyDecoder decoder;
  for (char byte : std::string("\x1b[200~x")) decoder.Feed(static_cast<std::uint8_t>(byte));
  EXPECT_EQ(decoder.Next(), (KeyPress{Key::Char, 'x', 1}));
  decoder.Reset();
  decoder.Feed('y');
  EXPECT_EQ(decoder.Next(), Ch('y'));
}

struct Answered {
  std::string keys;
  std::vector<TerminalAnswer> answers;
};

// Feeds the bytes with the shape awaited, each byte alone and the timer run out after each
// (answers are never cut by it), and after the last, and returns the keys and the answers.
Answered DecodeAnswers(const std::string& bytes, bool awaited = true) {
  KeyDecoder decoder;
  if (awaited) decoder.AwaitAnswers();
  Answered out;
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size()) decoder.Feed(static_cast<std::uint8_t>(bytes[i]));
    if (!decoder.Pending() || i == bytes.size()) decoder.Expire();
    while (std::optional<KeyPress> key = decoder.Next()) keys.push_back(*key);
    while (std::optional<TerminalAnswer> answer = decoder.NextAnswer())
      out.answers.push_back(*answer);
  }
  out.keys = Names(keys);
  return out;
}

const TerminalAnswer Attributes{TerminalAnswer::Kind::Attributes, {}};
const TerminalAnswer NoShape{TerminalAnswer::Kind::NoShape, {}};
TerminalAnswer Shape(std::string ps) {
  return {TerminalAnswer::Kind::Shape, std::move(ps)};
}

TEST(KeyDecoder, TakesTheTerminalsAnswersWholeAmongTheKeys) {
  struct Case {
    std::string bytes;
    std::string keys;
    std::vector<TerminalAnswer> answers;
  } cases[] = {
      {"a\x1bP1$r4 q\x1b\\b\x1b[?62;22cc", "Char97 Char98 Char99", {Shape("4"), Attributes}},
      {"\x1bP1$r0 q\x1b\\\x1b[?1;2c", "", {Shape("0"), Attributes}},
      {"\x1bP0$r\x1b\\\x1b[?6c\r", "Enter", {NoShape, Attributes}},  // refused
      // Only the attributes: ESC P is Alt-Shift-P again after them.
      {"\x1b[?64;1;9c\x1bPx", "NoMeaning Char120", {Attributes}},
      // Cut by an ESC that is not its end: no shape, and the ESC begins a key.
      {"\x1bP1$r4 q\x1b[D", "Left", {NoShape}},
      // After the report, ESC P is Alt-Shift-P.
      {"\x1bP1$r2 q\x1b\\\x1bP1", "NoMeaning Char49", {Shape("2")}},
      // Awaited, ESC P is an answer only when what follows begins as one does (1$r or
      // 0$r): otherwise Alt-Shift-P, and the keys after it are keys, not swallowed.
      {"\x1bPabc\r", "NoMeaning Char97 Char98 Char99 Enter", {}},
      {"\x1bP1$x", "NoMeaning Char49 Char36 Char120", {}},
      {"\x1bP0", "NoMeaning Char48", {}},  // and nothing more came
      {"\x1bP", "NoMeaning", {}},
  };
  for (const Case& c : cases) {
    const Answered got = DecodeAnswers(c.bytes);
    EXPECT_EQ(got.keys, c.keys) << c.bytes;
    EXPECT_EQ(got.answers, c.answers) << c.bytes;
  }
  // Not awaited, ESC P is Alt-Shift-P and what follows is typed; the attributes are no key.
  const Answered plain = DecodeAnswers("\x1bP1\x1b[?1;2c", false);
  EXPECT_EQ(plain.keys, "NoMeaning Char49");
  EXPECT_EQ(plain.answers, std::vector<TerminalAnswer>{Attributes});
}

TEST(KeyDecoder, Cp437ModeTakesHighBytesAsCodesAnd127AsDel) {
  EXPECT_EQ(Decode("\x82\xfb\xff", Charset::Cp437), "Char130 Char251 Char255");
  EXPECT_EQ(Decode("\x7f\b", Charset::Cp437), "Del Backspace");  // SyncTERM
  EXPECT_EQ(Decode("\x1b[D\r", Charset::Cp437), "Left Enter");
}

// An 8-bit terminal in a C or Latin-1 locale: é is E9, ü FC, a hard space A0; C1 bytes and
// letters code page 437 lacks (Ã) are keys without a meaning, and 127 stays Backspace.
TEST(KeyDecoder, AsciiModeReadsHighBytesAsLatin1) {
  EXPECT_EQ(Decode("\xe9\xfc\xa0\xff", Charset::Ascii), "Char130 Char129 Char255 Char152");
  EXPECT_EQ(Decode("\x9a\xc3\xc5", Charset::Ascii), "NoMeaning NoMeaning Char143");
  EXPECT_EQ(Decode("\x7f\x1b[Da", Charset::Ascii), "Backspace Left Char97");
}

}  // namespace
}  // namespace zelkora
