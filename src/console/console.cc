#include "console/console.h"

#include <algorithm>
#include <vector>

namespace zelkora {

namespace {

void AppendPosition(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

// The notice's words on lines of at most width characters; a word longer than that is
// cut. Never wider than the window, so autowrap-off terminals do not pile it up.
std::vector<std::string> WrapNotice(std::string_view text, int width) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  const std::size_t limit = static_cast<std::size_t>(std::max(width, 1));
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    while (!word.empty()) {
      std::string& line = lines.back();
      const std::size_t room = line.empty() ? limit : limit - std::min(limit, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.emplace_back();
        continue;
      }
      line = word.substr(0, limit);
      word.remove_prefix(limit);
      lines.emplace_back();
    }
  }
  if (lines.back().empty() && lines.size() > 1) lines.pop_back();
  return lines;
}

// With 24 rows, row 25 is not shown.
int VisibleRows(int window_rows) {
  return window_rows > MinimumRows ? ScreenRows : MinimumRows;
}

bool TooSmall(TerminalSize size) {
  return size.Rows < MinimumRows || size.Columns < MinimumColumns;
}

}  // namespace

Console::Console(Terminal& terminal)
    : terminal_(terminal), abilities_(terminal.Abilities()), keyboard_(terminal) {
  terminal_.Start();
}

void Console::Flush() {
  if (terminal_.TakeRepaint()) {
    shown_ = RenderState{};
    painted_ = ConsolePaintState{};
    too_small_ = false;
  }
  std::string bytes;
  if (Screen.TakenOver()) {
    TerminalSize size = terminal_.Size();
    window_rows_ = size.Rows;
    window_columns_ = size.Columns;
    if (TooSmall(size) && terminal_.PaintsCells()) {
      PaintTooSmall(size);
    } else if (TooSmall(size)) {
      AppendTooSmall(bytes, size);
    } else {
      if (too_small_) {
        shown_ = RenderState{};
        painted_ = ConsolePaintState{};
        too_small_ = false;
      }
      const int visible_rows = VisibleRows(size.Rows);
      if (terminal_.PaintsCells()) {
        terminal_.Paint(PaintChanges(Screen, painted_, visible_rows));
      } else {
        // A paint from nothing known starts with one ED, which also blanks what lies
        // outside the 80 x 25 cells of a larger window.
        if (!shape_asked_) {
          // Before the frame sets a shape of its own. The answers come back among the keys;
          // nothing waits for them here.
          shape_asked_ = true;
          const std::string_view question = terminal_.AskCursorShape();
          if (!question.empty()) keyboard_.AwaitAnswers();
          bytes += question;
        }
        const bool larger = size.Rows > ScreenRows || size.Columns > ScreenColumns;
        bytes +=
            RenderChanges(Screen, shown_, terminal_.Glyphs(), visible_rows, abilities_, larger);
        if (shown_.Shape != CursorShape::Hidden && !shape_changed_) {
          shape_changed_ = true;
          terminal_.ShapeChanged();
        }
      }
    }
  }
  bytes.append(static_cast<std::size_t>(Screen.TakeBells()), '\a');
  // Kept before the write: a signal that ends the run once the frame is out must find it.
  std::string end = EndSequence(true);
  if (end != kept_end_) {
    kept_end_ = end;
    terminal_.KeepEndSequence(kept_end_);
  }
  if (!bytes.empty()) terminal_.Write(bytes);
}

void Console::AppendTooSmall(std::string& bytes, TerminalSize size) {
  if (!too_small_) {
    // Drawn with explicit sequences: the cell model cannot be shown at this size.
    bytes += "\x1b[?25l";
    bytes += ColoursSequence(7, 0, terminal_.Glyphs(), abilities_.Monochrome);
    bytes += "\x1b[2J";
    std::vector<std::string> lines = WrapNotice(TooSmallNotice, size.Columns);
    // Leave a row below it for an end's text and the shell.
    const int rows = std::max(1, std::min<int>(static_cast<int>(lines.size()), size.Rows - 1));
    for (int row = 1; row <= rows; ++row) {
      AppendPosition(bytes, row, 1);
      bytes += lines[static_cast<std::size_t>(row - 1)];
    }
    plain_row_ = std::min(rows + 1, std::max(size.Rows, 1));
    plain_column_ = 1;
    AppendPosition(bytes, plain_row_, plain_column_);
    if (plain_row_ == rows) {
      bytes += "\r\n";  // a one-row window: the notice scrolls away for a clean line
    }
    end_text_shown_ = 0;
    too_small_ = true;
  }
  AppendEndText(bytes);
}

void Console::PaintTooSmall(TerminalSize size) {
  if (too_small_ && end_text_shown_ == end_text_.size()) return;
  // The notice, and an end's text on the lines below it, each line cut at the width.
  std::vector<std::string> lines = WrapNotice(TooSmallNotice, size.Columns);
  std::size_t start = 0;
  while (start <= end_text_.size() && !end_text_.empty()) {
    std::size_t end = std::min(end_text_.find('\n', start), end_text_.size());
    lines.push_back(end_text_.substr(start, end - start));
    start = end + 1;
  }
  terminal_.Paint(PaintNotice(lines, size.Rows, size.Columns, painted_));
  end_text_shown_ = end_text_.size();
  too_small_ = true;
}

void Console::AppendEndText(std::string& bytes) {
  for (; end_text_shown_ < end_text_.size(); ++end_text_shown_) {
    const char c = end_text_[end_text_shown_];
    if (c == '\n' || plain_column_ > window_columns_) {
      bytes += "\r\n";  // a line feed on the last row scrolls the window
      plain_row_ = std::min(plain_row_ + 1, std::max(window_rows_, 1));
      plain_column_ = 1;
      if (c == '\n') continue;
    }
    bytes += c;
    ++plain_column_;
  }
}

void Console::Repaint() {
  shown_ = RenderState{};
  painted_ = ConsolePaintState{};
  too_small_ = false;  // a terminal still too small gets its notice again
  Flush();
}

std::optional<KeyPress> Console::ReadKey() {
  return NextKey(false);
}

std::optional<KeyPress> Console::ReadAnyKey() {
  return NextKey(true);
}

std::optional<KeyPress> Console::NextKey(bool any_size) {
  for (;;) {
    // A signal that woke the poll leaves only its flag: look at the flags after polling.
    keyboard_.Poll();
    Flush();
    if (TakeBreak()) return KeyPress{Key::Break, 0};
    if (too_small_ && !any_size) {
      // Nothing can be seen: keys wait for the screen, but a Ctrl-C acts as a break does.
      if (keyboard_.DropBefore(Key::CtrlC)) return keyboard_.Pop();
      if (keyboard_.AtEnd()) {
        if (keyboard_.Empty()) return std::nullopt;
        // The end of input: nothing more will come, so the keys act where they are.
        return keyboard_.Pop();
      }
      WaitMore();
      continue;
    }
    if (!keyboard_.Empty()) return keyboard_.Pop();
    if (keyboard_.AtEnd()) return std::nullopt;
    WaitMore();
  }
}

bool Console::KeyWaiting() {
  keyboard_.Poll();
  return !keyboard_.Empty();
}

void Console::WaitForKey() {
  keyboard_.Poll();
  keyboard_.Settle();  // an Esc typed before the wait is one of the keys already waiting
  Flush();
  // A script has no type-ahead: its next key is the one "pressed after the wait began".
  std::size_t waiting = terminal_.InputIsTerminal() ? keyboard_.Size() : 0;
  const std::size_t modifiers = keyboard_.ModifierPresses();
  for (;;) {
    if (keyboard_.Size() > waiting && (!too_small_ || keyboard_.HasAfter(waiting, Key::CtrlC))) {
      return;
    }
    if (keyboard_.ModifierPresses() > modifiers && !too_small_) return;
    if (!WaitMore()) return;
  }
}

void Console::DiscardKeys() {
  keyboard_.Clear();
  terminal_.TakeBreak();  // a Ctrl-Break not acted on yet is a key waiting too
}

bool Console::TakeBreak() {
  return terminal_.TakeBreak();
}

void Console::PlainText(std::string_view text) {
  if (!Screen.TakenOver()) {
    terminal_.Write(text);
    return;
  }
  for (char c : text) Screen.PutPlain(static_cast<std::uint8_t>(c));
  end_text_ += text;
}

void Console::PlainLineEnd() {
  if (!Screen.TakenOver()) {
    terminal_.Write(terminal_.OutputIsTerminal() ? "\r\n" : "\n");
    return;
  }
  Screen.LineEnd();
  end_text_ += '\n';
}

std::string Console::EndSequence(bool fresh_line) const {
  std::string out;
  // A console of cells has its cursor and colours where the model has them already.
  if (!Screen.TakenOver() || terminal_.PaintsCells()) return out;
  if (too_small_) {
    AppendPosition(out, plain_row_, std::min(plain_column_, std::max(window_columns_, 1)));
    if (plain_column_ > 1) out += "\r\n";  // the shell's prompt on a line of its own
  } else {
    const int visible_rows = VisibleRows(window_rows_);
    const int row = std::clamp(Screen.Row(), 1, visible_rows);
    if (fresh_line) {
      // The colours first: a scroll fills the new row in them, as the shell then writes.
      out += ColoursSequence(Screen.Foreground(), Screen.Background(), terminal_.Glyphs(),
                             abilities_.Monochrome);
      if (row < window_rows_) {
        AppendPosition(out, row + 1, 1);
      } else {
        AppendPosition(out, row, 1);
        out += "\r\n";
      }
      return out;
    }
    if (!Screen.WrapPending()) {
      AppendPosition(out, row, std::clamp(Screen.Column(), 1, ScreenColumns));
    } else if (row < window_rows_) {
      AppendPosition(out, row + 1, 1);  // past the end of the row: where the next text goes
    } else {
      AppendPosition(out, row, ScreenColumns);
      out += "\r\n";
    }
  }
  out += ColoursSequence(Screen.Foreground(), Screen.Background(), terminal_.Glyphs(),
                         abilities_.Monochrome);
  return out;
}

bool Console::WaitMore() {
  bool more = keyboard_.WaitMore(-1);
  Flush();  // a resize or a continue woke the wait: repaint at once
  return more;
}

}  // namespace zelkora
