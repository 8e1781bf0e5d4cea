#include "console/line_input.h"

#include <algorithm>

#include "cells/text_screen.h"
#include "console/console.h"
#include "console/program_end.h"

namespace zelkora {
namespace {

bool IsWordCharacter(unsigned char code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

void MoveWordLeft(LineEdit& edit) {
  std::size_t p = edit.Position;
  while (p > 0 && !IsWordCharacter(edit.Text[p - 1])) --p;
  while (p > 0 && IsWordCharacter(edit.Text[p - 1])) --p;
  edit.Position = p;
}

void MoveWordRight(LineEdit& edit) {
  std::size_t p = edit.Position;
  while (p < edit.Text.size() && IsWordCharacter(edit.Text[p])) ++p;
  while (p < edit.Text.size() && !IsWordCharacter(edit.Text[p])) ++p;
  edit.Position = p;
}

std::optional<std::size_t> DeleteBefore(LineEdit& edit) {
  if (edit.Position > 0) {
    edit.Text.erase(--edit.Position, 1);
    return edit.Position;
  }
  if (edit.Text.empty()) return std::nullopt;
  edit.Text.erase(0, 1);  // at the start it takes the character under the cursor
  return 0;
}

std::optional<std::size_t> DeleteAt(LineEdit& edit) {
  if (edit.Position >= edit.Text.size()) return std::nullopt;
  edit.Text.erase(edit.Position, 1);
  return edit.Position;
}

std::optional<std::size_t> DeleteToEnd(LineEdit& edit) {
  if (edit.Position >= edit.Text.size()) return std::nullopt;
  edit.Text.resize(edit.Position);
  return edit.Position;
}

std::optional<std::size_t> DeleteAll(LineEdit& edit) {
  edit.Position = 0;
  if (edit.Text.empty()) return std::nullopt;
  edit.Text.clear();
  return 0;
}

EditEffect Typed(LineEdit& edit, std::string_view codes) {
  std::optional<std::size_t> first = EnterTyped(edit, codes);
  return {first, !first.has_value()};
}

// Keys that end insert mode before they act.
bool EndsInsertMode(Key key) {
  switch (key) {
    case Key::Enter:
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::CtrlLeft:
    case Key::CtrlRight:
    case Key::CtrlEnd:
    case Key::Esc:
    case Key::CtrlJ:
      return true;
    default:
      return false;
  }
}

// The echo of the answer in the cell model. Index i of the text lies i cells after the
// start cell, reading row after row; rows 1 to 24 scroll up (and the start with them)
// when a cell falls below row 24.
class Echo {
 public:
  explicit Echo(TextScreen& screen) : screen_(screen) {
    start_ = (screen.Row() - 1) * ScreenColumns + (screen.Column() - 1);
    if (screen.WrapPending()) ++start_;  // the next glyph goes to the next row
  }

  // Rewrites the text from first on, blanks what it no longer covers, places the cursor.
  void Show(const LineEdit& edit, std::size_t first) {
    for (std::size_t i = first; i < edit.Text.size(); ++i) {
      WriteAt(i, static_cast<std::uint8_t>(edit.Text[i]));
    }
    for (std::size_t i = edit.Text.size(); i < covered_; ++i) WriteAt(i, ' ');
    covered_ = edit.Text.size();
    PlaceCursor(edit);
  }

  // The cursor to the editing position's cell. Behind a text that ends in column 80 that
  // cell starts a new row, which a blank opens (scrolling when it lies below row 24).
  void PlaceCursor(const LineEdit& edit) {
    std::size_t position = edit.Position;
    if (position > 0 && position == edit.Text.size() && CellIndex(position) % ScreenColumns == 0) {
      WriteAt(position, ' ');
    }
    ScrollToShow(position);
    int cell = CellIndex(position);
    screen_.MoveCursor(cell / ScreenColumns + 1, cell % ScreenColumns + 1);
  }

 private:
  int CellIndex(std::size_t index) const { return start_ + static_cast<int>(index); }

  void ScrollToShow(std::size_t index) {
    while (CellIndex(index) >= ScrollRows * ScreenColumns) {
      screen_.MoveCursor(ScrollRows, 1);
      screen_.LineEnd();
      start_ -= ScreenColumns;
    }
  }

  void WriteAt(std::size_t index, std::uint8_t code) {
    ScrollToShow(index);
    int cell = CellIndex(index);
    screen_.MoveCursor(cell / ScreenColumns + 1, cell % ScreenColumns + 1);
    screen_.PutGlyph(code);
  }

  TextScreen& screen_;
  int start_ = 0;            // cell index of the text's first character
  std::size_t covered_ = 0;  // characters the echo shows
};

// One answer being read: the edit, its echo, and the characters typed ahead that are not
// entered yet (the typed group).
class AnswerReader {
 public:
  explicit AnswerReader(Console& console)
      : console_(console), screen_(console.Screen), echo_(console.Screen) {}

  std::string Read() {
    echo_.PlaceCursor(edit_);
    for (;;) {
      const KeyPress key = NextKey();
      if (TypeKey(key)) continue;
      EnterGroup();
      refusing_ = false;  // the key that types nothing ends a refused paste, and acts
      switch (key.Kind) {
        case Key::Enter:
          ApplyKey(edit_, key);
          return edit_.Text;
        case Key::CtrlC:
        case Key::Break:
          echo_.PlaceCursor(edit_);
          BreakStop(console_);
        case Key::CtrlT:
          screen_.ToggleKeyLine();
          break;
        case Key::Function:
          break;
        case Key::NoMeaning:
          screen_.Beep();
          break;
        default:
          Edit(key);
          break;
      }
    }
  }

 private:
  // Waits for a key with the cursor in the shape of the mode; the end of input stops the run.
  KeyPress NextKey() {
    screen_.Cursor = edit_.InsertMode ? CursorShape::HalfBlock : CursorShape::Underline;
    // A refused paste ends with the paste: at its end marker where the terminal marks
    // pastes, else once no key is waiting and none has come for a moment. The next key
    // is typed by hand (or begins another paste) and types as usual.
    if (refusing_ && refused_paste_ == 0 && !console_.KeyComesWithin(PasteEndMs)) {
      refusing_ = false;
    }
    std::optional<KeyPress> key = console_.ReadKey();
    screen_.Cursor = CursorShape::Hidden;
    if (!key) StopAtEndOfInput();
    if (key->Paste != refused_paste_) refusing_ = false;
    return *key;
  }

  // A key that types goes into the group, which is entered once no key is waiting (or it
  // is full). False for every other key.
  bool TypeKey(KeyPress key) {
    // Whether Right types depends on where the text ends, known once the group is in; a
    // paste's keys are a group of their own.
    if (key.Kind == Key::Right || key.Paste != group_paste_) EnterGroup();
    group_paste_ = key.Paste;
    const std::string codes = TypedCodes(key, edit_.Position + group_.size(),
                                         group_.empty() && edit_.Position == edit_.Text.size());
    if (codes.empty()) return false;
    if (EndsInsertMode(key.Kind)) edit_.InsertMode = false;
    bool in_group = false;  // this key counted in the group
    for (char code : codes) {
      if (group_.size() == TypedGroupLimit) {
        EnterGroup();
        in_group = false;
      }
      if (refusing_) break;
      if (!in_group) ++group_keys_;
      in_group = true;
      group_.push_back(code);
    }
    if (!console_.KeyWaiting()) EnterGroup();
    return true;
  }

  void EnterGroup() {
    if (group_.empty()) {
      group_keys_ = 0;
      return;
    }
    std::optional<std::size_t> first = EnterTyped(edit_, group_);
    group_.clear();
    if (first) {
      echo_.Show(edit_, *first);
    } else {
      screen_.Beep();  // the whole group is refused, once
      // A later group of the same paste may be short enough to fit, and would store its
      // end behind its start with the middle lost: the rest of the paste goes with this one.
      if (group_keys_ > 1) {
        refusing_ = true;
        refused_paste_ = group_paste_;
      }
    }
    group_keys_ = 0;
  }

  void Edit(KeyPress key) {
    EditEffect effect = ApplyKey(edit_, key);
    if (effect.FirstChanged) {
      echo_.Show(edit_, *effect.FirstChanged);
    } else {
      echo_.PlaceCursor(edit_);
    }
  }

  Console& console_;
  TextScreen& screen_;
  LineEdit edit_;
  Echo echo_;
  std::string group_;
  int group_keys_ = 0;              // keys in the group: one is a key typed alone
  std::uint8_t group_paste_ = 0;    // the paste the group's keys came in (KeyPress::Paste)
  bool refusing_ = false;           // typed keys are refused up to the next key that types nothing
  std::uint8_t refused_paste_ = 0;  // the paste refused, 0 for keys the terminal left unmarked
};

}  // namespace

std::optional<std::size_t> EnterTyped(LineEdit& edit, std::string_view codes) {
  std::size_t length = edit.Text.size();
  std::size_t grown =
      edit.InsertMode ? length + codes.size() : std::max(length, edit.Position + codes.size());
  if (codes.empty() || grown > static_cast<std::size_t>(LineInputLimit)) return std::nullopt;
  std::size_t first = edit.Position;
  if (edit.InsertMode) {
    edit.Text.insert(first, codes);
  } else {
    edit.Text.replace(first, std::min(codes.size(), length - first), codes);
  }
  edit.Position += codes.size();
  return first;
}

std::size_t TabBlanks(std::size_t position) {
  return 8 - position % 8;
}

std::string TypedCodes(KeyPress key, std::size_t position, bool at_end) {
  switch (key.Kind) {
    case Key::Char:
      return std::string(1, static_cast<char>(key.Code));
    case Key::Tab:
      return std::string(TabBlanks(position), ' ');
    case Key::Right:
      return at_end ? " " : "";
    default:
      return "";
  }
}

EditEffect ApplyKey(LineEdit& edit, KeyPress key) {
  if (EndsInsertMode(key.Kind)) edit.InsertMode = false;
  std::string codes = TypedCodes(key, edit.Position, edit.Position == edit.Text.size());
  if (!codes.empty()) return Typed(edit, codes);
  switch (key.Kind) {
    case Key::Right:
      ++edit.Position;
      return {};
    case Key::Backspace:
      return {DeleteBefore(edit)};
    case Key::Del:
      return {DeleteAt(edit)};
    case Key::CtrlEnd:
      return {DeleteToEnd(edit)};
    case Key::Esc:
      return {DeleteAll(edit)};
    case Key::Left:
      if (edit.Position > 0) --edit.Position;
      return {};
    case Key::Home:
      edit.Position = 0;
      return {};
    case Key::End:
    case Key::Enter:
      edit.Position = edit.Text.size();
      return {};
    case Key::CtrlLeft:
      MoveWordLeft(edit);
      return {};
    case Key::CtrlRight:
      MoveWordRight(edit);
      return {};
    case Key::Ins:
      edit.InsertMode = !edit.InsertMode;
      return {};
    default:
      return {};
  }
}

void StopAtEndOfInput() {
  ErrorStop(InputPastEnd);
}

std::string LineInput(Console& console) {
  return AnswerReader(console).Read();
}

}  // namespace zelkora
