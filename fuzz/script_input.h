// Turns fuzz bytes into a scripted keyboard: what is typed ahead, then later arrivals with
// breaks and resizes between them. 0xFF is the mark: 0xFF 0xFF types the byte 0xFF; 0xFF then
// 'b' is a Ctrl-Break, 'r' a resize to 80 x 25, 'w' to 80 x 24, 's' to a window too small,
// 'q' makes the next bytes follow at once; any other byte after 0xFF is a pause before them.
#ifndef ZELKORA_FUZZ_SCRIPT_INPUT_H_
#define ZELKORA_FUZZ_SCRIPT_INPUT_H_

#include <string>
#include <string_view>

#include "support/script_terminal.h"

namespace zelkora {

// The bytes there before the first mark.
std::string TypedAhead(std::string_view script);
// Queues on the terminal every arrival from the first mark on.
void AddArrivals(ScriptTerminal& terminal, std::string_view script);

}  // namespace zelkora

#endif  // ZELKORA_FUZZ_SCRIPT_INPUT_H_
