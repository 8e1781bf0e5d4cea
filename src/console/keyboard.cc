// Placeholder until the keyboard queue lands.
#include "console/keyboard.h"

namespace zelkora {
Keyboard::Keyboard(Terminal& terminal) : terminal_(terminal), decoder_(terminal.Glyphs()) {}
void Keyboard::Poll() {}
bool Keyboard::WaitMore(int) { return false; }
KeyPress Keyboard::Pop() {
  KeyPress key = queue_.front();
  queue_.pop_front();
  return key;
}
void Keyboard::Clear() { queue_.clear(); }
}  // namespace zelkora
