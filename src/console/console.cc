#include "console/console.h"

namespace zelkora {

Console::Console(Terminal& terminal) : terminal_(terminal), keyboard_(terminal) {
  terminal_.Start();
}

void Console::Flush() {
  if (terminal_.TakeRepaint()) {
    shown_ = RenderState{};
    too_small_ = false;
  }
  std::string bytes;
  if (Screen.TakenOver()) {
    TerminalSize size = terminal_.Size();
    if (size.Rows < MinimumRows || size.Columns < MinimumColumns) {
      if (!too_small_) {
        // Drawn with explicit sequences: the cell model cannot be shown at this size.
        bytes += "\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[1;1H";
        bytes += TooSmallNotice;
        too_small_ = true;
      }
    } else {
      if (too_small_) {
        shown_ = RenderState{};
        too_small_ = false;
      }
      int visible_rows = size.Rows > MinimumRows ? ScreenRows : MinimumRows;
      bytes += RenderChanges(Screen, shown_, terminal_.Glyphs(), visible_rows);
    }
  }
  bytes.append(static_cast<std::size_t>(Screen.TakeBells()), '\a');
  if (!bytes.empty()) terminal_.Write(bytes);
}

void Console::Repaint() {
  shown_ = RenderState{};
  too_small_ = false;  // a terminal still too small gets its notice again
  Flush();
}

std::optional<KeyPress> Console::ReadKey() {
  for (;;) {
    // A signal that woke the poll leaves only its flag: look at the flags after polling.
    keyboard_.Poll();
    Flush();
    if (TakeBreak()) return KeyPress{Key::Break, 0};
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
  while (keyboard_.Size() <= waiting) {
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

bool Console::WaitMore() {
  bool more = keyboard_.WaitMore(-1);
  Flush();  // a resize or a continue woke the wait: repaint at once
  return more;
}

}  // namespace zelkora
