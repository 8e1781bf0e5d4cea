#include "cells/key_decoder.h"

#include <array>
#include <string_view>
#include <vector>

#include "cells/cp437.h"
#include "cells/utf8.h"

namespace zelkora {
namespace {

constexpr std::uint8_t Esc = 0x1B;

constexpr KeyPress Plain(Key key) {
  return {key, 0};
}
constexpr KeyPress Typed(std::uint8_t code) {
  return {Key::Char, code};
}
constexpr KeyPress FunctionKey(int n) {
  return {Key::Function, static_cast<std::uint8_t>(n)};
}
constexpr KeyPress NoMeaning = Plain(Key::NoMeaning);

// Ctrl-A to Ctrl-_ (bytes 0 to 31): the PC's editing aliases, a few typed codes, and
// the rest without a meaning. Byte 27 never gets here.
constexpr std::array<KeyPress, 32> ControlKeys = {
    NoMeaning,              // 00 Ctrl-2, Ctrl-@, Ctrl-Space
    Typed(1),               // 01 Ctrl-A
    Plain(Key::CtrlLeft),   // 02 Ctrl-B
    Plain(Key::CtrlC),      // 03 Ctrl-C (Windows Terminal's Ctrl-Break too)
    Typed(4),               // 04 Ctrl-D
    Plain(Key::CtrlEnd),    // 05 Ctrl-E
    Plain(Key::CtrlRight),  // 06 Ctrl-F
    NoMeaning,              // 07 Ctrl-G
    Plain(Key::Backspace),  // 08 Ctrl-H; SyncTERM's and PuTTY's optional Backspace
    Plain(Key::Tab),        // 09 Ctrl-I
    Plain(Key::CtrlJ),      // 0A Ctrl-J; tmux's keypad Enter
    Plain(Key::Home),       // 0B Ctrl-K
    NoMeaning,              // 0C Ctrl-L
    Plain(Key::Enter),      // 0D Ctrl-M
    Plain(Key::End),        // 0E Ctrl-N
    Typed(15),              // 0F Ctrl-O
    Typed(16),              // 10 Ctrl-P
    Typed(17),              // 11 Ctrl-Q
    Plain(Key::Ins),        // 12 Ctrl-R
    Typed(19),              // 13 Ctrl-S
    Plain(Key::CtrlT),      // 14 Ctrl-T
    Plain(Key::Esc),        // 15 Ctrl-U
    Typed(22),              // 16 Ctrl-V
    Typed(23),              // 17 Ctrl-W
    Typed(24),              // 18 Ctrl-X
    Typed(25),              // 19 Ctrl-Y
    Typed(26),              // 1A Ctrl-Z
    NoMeaning,              // 1B Esc: handled as a sequence start
    Plain(Key::Right),      // 1C Ctrl-Backslash
    Plain(Key::Left),       // 1D Ctrl-]
    NoMeaning,              // 1E Ctrl-^
    NoMeaning,              // 1F Ctrl-_
};

// The xterm modifier parameter is 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
constexpr int NoModifier = 1;
constexpr int ShiftModifier = 2;
constexpr int CtrlModifier = 5;

// A key named by the final letter of CSI 1;m X or SS3 X, and its Ctrl form.
struct LetterKey {
  char Final;
  KeyPress Unmodified;
  KeyPress Ctrl;
};

constexpr LetterKey CsiLetters[] = {
    {'A', NoMeaning, NoMeaning},                      // Up, all
    {'B', NoMeaning, NoMeaning},                      // Down, all
    {'C', Plain(Key::Right), Plain(Key::CtrlRight)},  // all; Ctrl: xterm, VTE, tmux
    {'D', Plain(Key::Left), Plain(Key::CtrlLeft)},    // all; Ctrl: xterm, VTE, tmux
    {'H', Plain(Key::Home), NoMeaning},               // xterm, VTE, SyncTERM
    {'F', Plain(Key::End), Plain(Key::CtrlEnd)},      // xterm, VTE
    {'K', Plain(Key::End), NoMeaning},                // SyncTERM; st's Shift-End
    {'J', Plain(Key::CtrlEnd), NoMeaning},            // st
    {'@', Plain(Key::Ins), NoMeaning},                // SyncTERM
    {'P', FunctionKey(1), NoMeaning},                 // modified F1: xterm
    {'Q', FunctionKey(2), NoMeaning},
    {'R', FunctionKey(3), NoMeaning},
    {'S', FunctionKey(4), NoMeaning},
};

constexpr LetterKey Ss3Letters[] = {
    {'A', NoMeaning, NoMeaning},
    {'B', NoMeaning, NoMeaning},
    // In normal cursor-key mode only PuTTY sends SS3 C / D: for its Ctrl-arrows.
    {'C', Plain(Key::CtrlRight), Plain(Key::CtrlRight)},
    {'D', Plain(Key::CtrlLeft), Plain(Key::CtrlLeft)},
    // rxvt: Ctrl-Right and Ctrl-Left (Ctrl-Up and Ctrl-Down, a and b, have no meaning).
    {'c', Plain(Key::CtrlRight), NoMeaning},
    {'d', Plain(Key::CtrlLeft), NoMeaning},
    {'H', Plain(Key::Home), NoMeaning},  // application cursor mode left on
    {'F', Plain(Key::End), Plain(Key::CtrlEnd)},
    {'w', Plain(Key::End), NoMeaning},    // PuTTY in rxvt mode
    {'M', Plain(Key::Enter), NoMeaning},  // keypad Enter, application keypad left on
    {'P', FunctionKey(1), NoMeaning},     // xterm, VTE, tmux
    {'Q', FunctionKey(2), NoMeaning},
    {'R', FunctionKey(3), NoMeaning},
    {'S', FunctionKey(4), NoMeaning},
};

// CSI n ~ (and rxvt's CSI n ^, its Ctrl form).
struct TildeKey {
  int Number;
  KeyPress Unmodified;
  KeyPress Ctrl;
};

constexpr TildeKey TildeKeys[] = {
    {1, Plain(Key::Home), NoMeaning},           // tmux, Linux, PuTTY
    {2, Plain(Key::Ins), NoMeaning},            // all but SyncTERM
    {3, Plain(Key::Del), NoMeaning},            // all but SyncTERM
    {4, Plain(Key::End), Plain(Key::CtrlEnd)},  // tmux, Linux, PuTTY
    {5, NoMeaning, NoMeaning},                  // PgUp
    {6, NoMeaning, NoMeaning},                  // PgDn
    {7, Plain(Key::Home), NoMeaning},           // rxvt
    {8, Plain(Key::End), Plain(Key::CtrlEnd)},  // rxvt
    {11, FunctionKey(1), NoMeaning},            // PuTTY, SyncTERM
    {12, FunctionKey(2), NoMeaning},
    {13, FunctionKey(3), NoMeaning},
    {14, FunctionKey(4), NoMeaning},
    {15, FunctionKey(5), NoMeaning},  // F5 to F12: all
    {17, FunctionKey(6), NoMeaning},
    {18, FunctionKey(7), NoMeaning},
    {19, FunctionKey(8), NoMeaning},
    {20, FunctionKey(9), NoMeaning},
    {21, FunctionKey(10), NoMeaning},
    {23, FunctionKey(11), NoMeaning},
    {24, FunctionKey(12), NoMeaning},
};

// Splits "1;5" into numbers; an empty field is -1 (the default). Nothing when the bytes
// hold anything but digits and semicolons (private markers, intermediates, sub-parameters).
std::optional<std::vector<int>> ParameterNumbers(std::string_view bytes) {
  std::vector<int> numbers;
  if (bytes.empty()) return numbers;
  int value = -1;
  for (char c : bytes) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value);
  return numbers;
}

KeyPress Modified(KeyPress unmodified, KeyPress ctrl, int modifier) {
  if (modifier == NoModifier) return unmodified;
  if (modifier == CtrlModifier) return ctrl;
  return NoMeaning;
}

KeyPress LookupLetter(const auto& table, char final_byte, int modifier) {
  for (const LetterKey& entry : table) {
    if (entry.Final == final_byte) return Modified(entry.Unmodified, entry.Ctrl, modifier);
  }
  return NoMeaning;
}

KeyPress LookupCsi(std::string_view bytes, char final_byte) {
  std::optional<std::vector<int>> numbers = ParameterNumbers(bytes);
  if (!numbers || numbers->size() > 2) return NoMeaning;
  int first = numbers->empty() ? -1 : (*numbers)[0];
  int modifier = numbers->size() < 2 || (*numbers)[1] < 0 ? NoModifier : (*numbers)[1];
  // st's Del and Ins, with the keypad in normal mode.
  if (final_byte == 'P' && numbers->empty()) return Plain(Key::Del);
  if (final_byte == 'h') return *numbers == std::vector<int>{4} ? Plain(Key::Ins) : NoMeaning;
  // rxvt ends a key's number in ^ for Ctrl and in $ for Shift.
  if (final_byte == '~' || final_byte == '^' || final_byte == '$') {
    if (final_byte != '~') {
      if (modifier != NoModifier) return NoMeaning;
      modifier = final_byte == '^' ? CtrlModifier : ShiftModifier;
    }
    for (const TildeKey& entry : TildeKeys) {
      if (entry.Number == first) return Modified(entry.Unmodified, entry.Ctrl, modifier);
    }
    return NoMeaning;
  }
  if (first > 1) return NoMeaning;  // CSI 6;1R and the like are reports, not keys
  return LookupLetter(CsiLetters, final_byte, modifier);
}

KeyPress LookupSs3(std::string_view bytes, char final_byte) {
  std::optional<std::vector<int>> numbers = ParameterNumbers(bytes);
  if (!numbers || numbers->size() > 2) return NoMeaning;
  int modifier = NoModifier;
  if (numbers->size() == 1 && (*numbers)[0] >= 0) modifier = (*numbers)[0];  // SS3 5D
  if (numbers->size() == 2) {
    if ((*numbers)[0] > 1) return NoMeaning;
    if ((*numbers)[1] >= 0) modifier = (*numbers)[1];
  }
  return LookupLetter(Ss3Letters, final_byte, modifier);
}

bool IsFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsParameterOrIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

bool CodeCanBeTyped(std::uint8_t code) {
  return code >= 0x20 || ControlKeys[code].Kind == Key::Char;
}

KeyPress KeyOfCharacter(char32_t cp) {
  if (cp == Esc) return Plain(Key::Esc);
  if (cp < 0x20) return ControlKeys[cp];
  if (cp == 0x7F) return Plain(Key::Backspace);
  if (cp < 0x80) return Typed(static_cast<std::uint8_t>(cp));
  std::optional<std::uint8_t> code = CodeForCodePoint(cp);
  return code ? Typed(*code) : NoMeaning;
}

KeyDecoder::KeyDecoder(Charset charset) : charset_(charset) {}

void KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      Ground(byte);
      break;
    case State::Utf8:
      Utf8(byte);
      break;
    default:
      Sequence(byte);
      break;
  }
}

std::optional<TerminalAnswer> KeyDecoder::NextAnswer() {
  if (answers_.empty()) return std::nullopt;
  TerminalAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<KeyPress> KeyDecoder::Next() {
  if (ready_.empty()) return std::nullopt;
  KeyPress key = ready_.front();
  ready_.pop_front();
  return key;
}

void KeyDecoder::Expire() {
  switch (state_) {
    case State::Ground:
      break;
    case State::Escape:
      Finish(Plain(Key::Esc));
      break;
    case State::EscapeEscape:
      Push(Plain(Key::Esc));
      Finish(Plain(Key::Esc));
      break;
    case State::Skip:
      state_ = State::Ground;
      break;
    case State::Attributes:
    case State::Report:
      break;  // the rest of an answer is on its way: it is never a key
    case State::ReportStart:
      NoReport();  // a terminal writes its answer in one go
      break;
    default:
      Finish(NoMeaning);
      break;
  }
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  alt_ = false;
  sequence_.clear();
  length_ = 0;
  ready_.clear();
  answers_.clear();
  paste_ = 0;  // its end marker may be among the bytes dropped
  pastes_ = 0;
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == Esc) {
    state_ = State::Escape;
    length_ = 1;
  } else if (byte < 0x20) {
    Finish(ControlKeys[byte]);
  } else if (byte == 0x7F) {
    // SyncTERM (the code page 437 mode) sends 127 for Del; everyone else for Backspace.
    Finish(Plain(charset_ == Charset::Cp437 ? Key::Del : Key::Backspace));
  } else if (byte < 0x80 || charset_ == Charset::Cp437) {
    Finish(Typed(byte));  // code page 437 agrees with ASCII on 32 to 126
  } else if (charset_ == Charset::Ascii) {
    // An 8-bit terminal outside a UTF-8 locale sends Latin-1; C1 and the letters code
    // page 437 lacks have no key.
    std::optional<std::uint8_t> code = CodeForCodePoint(byte);
    Finish(code ? Typed(*code) : NoMeaning);
  } else {
    const std::optional<Utf8Lead> lead = Utf8LeadOf(byte);
    if (!lead) {
      Finish(NoMeaning);  // a stray continuation byte, C0, C1, F5 to FF
      return;
    }
    continuation_left_ = lead->Continuations;
    code_point_ = lead->Bits;
    lowest_next_ = lead->LowestNext;
    highest_next_ = lead->HighestNext;
    state_ = State::Utf8;
  }
}

void KeyDecoder::Utf8(std::uint8_t byte) {
  if (byte < lowest_next_ || byte > highest_next_) {
    if (alt_ && byte >= 0x20 && byte < 0x7F) {
      Finish(NoMeaning);  // part of a broken Alt sequence: never typed
    } else {
      Broken(byte);
    }
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  lowest_next_ = 0x80;
  highest_next_ = 0xBF;
  if (--continuation_left_ > 0) return;
  Finish(KeyOfCharacter(code_point_));
}

void KeyDecoder::Sequence(std::uint8_t byte) {
  ++length_;
  switch (state_) {
    case State::Escape:
      Escape(byte);
      break;
    case State::EscapeEscape:
      EscapeEscape(byte);
      break;
    case State::LinuxFunction:
      LinuxFunction(byte);
      break;
    case State::Skip:
      Skip(byte);
      break;
    case State::Attributes:
      Attributes(byte);
      break;
    case State::Report:
      Report(byte);
      break;
    case State::ReportStart:
      ReportStart(byte);
      break;
    default:  // Csi, Ss3
      CsiOrSs3(byte);
      break;
  }
}

void KeyDecoder::Escape(std::uint8_t byte) {
  if (byte == '[') {
    state_ = State::Csi;
  } else if (byte == 'O') {
    state_ = State::Ss3;
  } else if (byte == 'P' && shape_awaited_ && !alt_) {
    state_ = State::ReportStart;
    sequence_.clear();
  } else if (byte == Esc) {
    state_ = State::EscapeEscape;
  } else {
    // Alt and a key (VTE, tmux, PuTTY, Linux); ESC Tab is the Linux console's
    // Shift-Tab. Whatever the key, with Alt it has no meaning.
    state_ = State::Ground;
    alt_ = true;
    Ground(byte);
  }
}

void KeyDecoder::EscapeEscape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    alt_ = true;  // PuTTY's Alt: ESC before the key's own sequence
    state_ = byte == '[' ? State::Csi : State::Ss3;
  } else {
    Push(Plain(Key::Esc));
    state_ = State::Escape;
    length_ = 1;
    Sequence(byte);
  }
}

void KeyDecoder::LinuxFunction(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'E') {
    Finish(FunctionKey(byte - 'A' + 1));  // Linux console: ESC [ [ A is F1
  } else if (IsFinal(byte)) {
    Finish(NoMeaning);
  } else if (IsParameterOrIntermediate(byte)) {
    // Not the console's form after all: an unknown sequence, taken whole.
    state_ = State::Csi;
    sequence_ = {'[', static_cast<char>(byte)};
  } else {
    Broken(byte);
  }
}

void KeyDecoder::Skip(std::uint8_t byte) {
  if (IsFinal(byte)) {
    state_ = State::Ground;
  } else if (!IsParameterOrIntermediate(byte)) {
    state_ = State::Ground;
    Feed(byte);
  }
}

// CSI or SS3: parameters and intermediates up to a final byte.
void KeyDecoder::CsiOrSs3(std::uint8_t byte) {
  if (state_ == State::Csi && sequence_.empty() && byte == '[') {
    state_ = State::LinuxFunction;
  } else if (state_ == State::Csi && sequence_.empty() && byte == '?') {
    state_ = State::Attributes;  // no key starts CSI ?: an answer
    alt_ = false;
    scanner_.BeginAttributes();
  } else if (state_ == State::Csi && byte == '$' && !sequence_.empty()) {
    // rxvt's Shift forms end in $ after the key's number (ESC [ 7 $): the sequence ends here.
    Finish(LookupCsi(sequence_, '$'));
  } else if (IsParameterOrIntermediate(byte)) {
    if (length_ > MaxSequenceBytes) {
      Finish(NoMeaning);
      state_ = State::Skip;  // the rest is dropped, never typed
    } else {
      sequence_.push_back(static_cast<char>(byte));
    }
  } else if (IsFinal(byte)) {
    char final_byte = static_cast<char>(byte);
    if (state_ == State::Csi && final_byte == '~' && (sequence_ == "200" || sequence_ == "201")) {
      PasteMarker(sequence_ == "200");
      return;
    }
    Finish(state_ == State::Csi ? LookupCsi(sequence_, final_byte)
                                : LookupSs3(sequence_, final_byte));
  } else {
    Broken(byte);
  }
}

// CSI ? ... c, the device attributes, however long its list; any other final makes the
// sequence an unknown key, as before its ?.
void KeyDecoder::Attributes(std::uint8_t byte) {
  switch (scanner_.Feed(byte)) {
    case AnswerScanner::Step::More:
      return;
    case AnswerScanner::Step::Attributes:
      state_ = State::Ground;
      length_ = 0;
      shape_awaited_ = false;  // the shape's answer comes first, or not at all
      Answer({TerminalAnswer::Kind::Attributes, {}});
      return;
    default:
      if (IsFinal(byte)) {
        Finish(NoMeaning);
      } else {
        Broken(byte);
      }
  }
}

// ESC P ... ESC \, the cursor shape's report. One longer than any report is none (an
// Alt-Shift-P typed before the answer came): the keys from here on are keys again.
void KeyDecoder::Report(std::uint8_t byte) {
  const AnswerScanner::Step step = scanner_.Feed(byte);
  if (step == AnswerScanner::Step::More) return;
  state_ = State::Ground;
  length_ = 0;
  if (step == AnswerScanner::Step::Overlong) {
    Answer({TerminalAnswer::Kind::NoShape, {}});
    Feed(byte);
    return;
  }
  shape_awaited_ = false;
  if (step == AnswerScanner::Step::Shape) {
    Answer({TerminalAnswer::Kind::Shape, std::string(scanner_.ReportedShape())});
  } else {
    Answer({TerminalAnswer::Kind::NoShape, {}});
  }
  if (!scanner_.Took()) {
    // Not the string's end: the ESC starts whatever comes next.
    state_ = State::Escape;
    length_ = 1;
    Sequence(byte);
  }
}

void KeyDecoder::ReportStart(std::uint8_t byte) {
  sequence_.push_back(static_cast<char>(byte));
  const std::string_view begun = sequence_;
  if (begun != std::string_view("1$r").substr(0, begun.size()) &&
      begun != std::string_view("0$r").substr(0, begun.size())) {
    NoReport();
    return;
  }
  if (begun.size() < 3) return;
  state_ = State::Report;
  scanner_.BeginReport();
  for (char held : begun) scanner_.Feed(static_cast<std::uint8_t>(held));
  sequence_.clear();
}

void KeyDecoder::NoReport() {
  const std::string held = sequence_;
  Finish(NoMeaning);  // Alt-Shift-P, as every Alt key
  for (char byte : held) Feed(static_cast<std::uint8_t>(byte));
}

void KeyDecoder::Answer(TerminalAnswer answer) {
  answers_.push_back(std::move(answer));
}

void KeyDecoder::PasteMarker(bool start) {
  // ESC ESC [ 200 ~: an Esc typed right before a paste (or a paste's last byte), never Alt.
  if (alt_) Push(Plain(Key::Esc));
  alt_ = false;
  if (start) {
    pastes_ = static_cast<std::uint8_t>(pastes_ % 255 + 1);
    paste_ = pastes_;
  } else {
    paste_ = 0;
  }
  state_ = State::Ground;
  sequence_.clear();
  length_ = 0;
}

void KeyDecoder::Finish(KeyPress key) {
  Push(alt_ ? NoMeaning : key);
  state_ = State::Ground;
  alt_ = false;
  sequence_.clear();
  length_ = 0;
}

void KeyDecoder::Broken(std::uint8_t interrupting_byte) {
  Finish(NoMeaning);
  Feed(interrupting_byte);
}

}  // namespace zelkora
