#include "console/console.h"

#include <cstdint>
#include <string>

namespace zelkora {

Console::Console(Terminal& terminal)
    : terminal_(terminal),
      display_(terminal.MakeDisplay()),
      keys_(terminal.MakeKeySource()),
      keyboard_(*keys_) {}

void Console::Flush() {
  if (terminal_.TakeRepaint()) display_->Forget();
  const TerminalSize size = ScreenStarted() ? terminal_.Size() : TerminalSize{};
  too_small_ = ScreenStarted() && TooSmall(size);
  display_->Show(DisplayFrame{Screen, ScreenStarted(), size, Screen.TakeBells(), end_text_});
}

void Console::Repaint() {
  display_->Forget();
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

bool Console::KeyComesWithin(int timeout_ms) {
  if (KeyWaiting() || keyboard_.AtEnd()) return !keyboard_.Empty();
  Flush();
  keyboard_.WaitMore(timeout_ms);
  return !keyboard_.Empty();
}

void Console::WaitForKey(bool last) {
  keyboard_.Poll();
  keyboard_.Settle();  // an Esc typed before the wait is one of the keys already waiting
  if (last) keys_->TakeOnlyLastKeys();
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
  if (!ScreenStarted()) {
    display_->WritePlain(text);
    return;
  }
  for (char c : text) Screen.PutPlain(static_cast<std::uint8_t>(c));
  end_text_.Add(text);
}

void Console::PlainLineEnd() {
  if (!ScreenStarted()) {
    display_->WritePlain("\n");
    return;
  }
  Screen.LineEnd();
  end_text_.AddLineEnd();
}

void Console::PlainLineAfterScreen(std::string_view line) {
  std::string text = "\n";
  text += line;
  text += '\n';
  display_->WritePlain(text);
}

void Console::WriteEnd(bool fresh_line) {
  if (ScreenStarted()) display_->WriteEnd(Screen, fresh_line);
}

bool Console::WaitMore() {
  bool more = keyboard_.WaitMore(-1);
  Flush();  // a resize or a continue woke the wait: repaint at once
  return more;
}

}  // namespace zelkora
