// Placeholder until the cell model lands.
#include "console/text_screen.h"

namespace zelkora {
// These bodies ignore their arguments and keep nothing, so calls in any order leave no trace.
void TextScreen::ClearScreen() {}
void TextScreen::SetColours(int, int) {}
void TextScreen::MoveCursor(int, int) {}
void TextScreen::Print(std::string_view) {}
void TextScreen::PrintLine(std::string_view) {}
void TextScreen::CentredPrint(int, std::string_view) {}
void TextScreen::ClearPromptArea() {}
void TextScreen::ClearDetailsRow() {}
void TextScreen::Beep() {}
void TextScreen::ToggleKeyLine() {}
void TextScreen::LineEnd() {}
void TextScreen::PutGlyph(std::uint8_t) {}
void TextScreen::PutPlain(std::uint8_t) {}
int TextScreen::TakeBells() { return 0; }
// A count of zero or less gives an empty string; unchecked, -1 would convert to a huge size.
std::string Blanks(int count) { return std::string(count > 0 ? count : 0, ' '); }
}  // namespace zelkora
