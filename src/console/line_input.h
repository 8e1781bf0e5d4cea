// Reads one answer of 0 to 255 characters at the cursor, with echo in the colours in
// force and the PC editing keys. Prints no question and no line end.
#ifndef ZELKORA_CONSOLE_LINE_INPUT_H_
#define ZELKORA_CONSOLE_LINE_INPUT_H_

#include <string>

namespace zelkora {

class Console;

constexpr int LineInputLimit = 255;

// Returns the text as edited, blanks included, not upper-cased. Ctrl-C and Ctrl-Break end
// the run through BreakStop; the end of keyboard input through ErrorStop 62.
std::string LineInput(Console& console);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_LINE_INPUT_H_
