// Placeholder until the console lands.
#include "console/console.h"

namespace zelkora {
Console::Console(Terminal& terminal) : terminal_(terminal), keyboard_(terminal) {}
void Console::Flush() {}
void Console::Repaint() {}
std::optional<KeyPress> Console::ReadKey() { return std::nullopt; }
bool Console::KeyWaiting() { return false; }
void Console::WaitForKey() {}
void Console::DiscardKeys() {}
bool Console::TakeBreak() { return false; }
}  // namespace zelkora
