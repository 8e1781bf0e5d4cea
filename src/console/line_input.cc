#include "console/line_input.h"

#include <algorithm>

#include "console/console.h"
#include "console/program_end.h"
#include "console/text_screen.h"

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

std::string LineInput(Console& console) {
  TextScreen& screen = console.Screen;
  LineEdit edit;
  Echo echo(screen);
  std::string group;  // typed while more keys were waiting, not entered yet

  auto enter_group = [&] {
    if (group.empty()) return;
    std::optional<std::size_t> first = EnterTyped(edit, group);
    group.clear();
    if (first) {
      echo.Show(edit, *first);
    } else {
      screen.Beep();  // the whole group is refused, once
    }
  };

  echo.PlaceCursor(edit);
  for (;;) {
    screen.Cursor = edit.InsertMode ? CursorShape::HalfBlock : CursorShape::Underline;
    std::optional<KeyPress> key = console.ReadKey();
    screen.Cursor = CursorShape::Hidden;
    if (!key) ErrorStop(InputPastEnd);

    // Whether Right types depends on where the text ends, which is known once the group is in.
    if (key->Kind == Key::Right) enter_group();
    std::string codes = TypedCodes(*key, edit.Position + group.size(),
                                   group.empty() && edit.Position == edit.Text.size());
    if (!codes.empty()) {
      if (EndsInsertMode(key->Kind)) edit.InsertMode = false;
      for (char code : codes) {
        if (group.size() == TypedGroupLimit) enter_group();
        group.push_back(code);
      }
      if (!console.KeyWaiting()) enter_group();
      continue;
    }

    enter_group();
    switch (key->Kind) {
      case Key::Enter:
        ApplyKey(edit, *key);
        return edit.Text;
      case Key::CtrlC:
      case Key::Break:
        echo.PlaceCursor(edit);
        BreakStop(console);
      case Key::CtrlT:
        screen.ToggleKeyLine();
        break;
      case Key::Function:
        break;
      case Key::NoMeaning:
        screen.Beep();
        break;
      default: {
        EditEffect effect = ApplyKey(edit, *key);
        if (effect.FirstChanged) {
          echo.Show(edit, *effect.FirstChanged);
        } else {
          echo.PlaceCursor(edit);
        }
        break;
      }
    }
  }
}

}  // namespace zelkora
