// Reads one answer of 0 to 255 characters at the cursor, with echo in the colours in
// force and the PC editing keys. Prints no question and no line end. The editing itself is
// a set of pure steps over LineEdit; LineInput adds the keyboard, the typed group and echo.
#ifndef ZELKORA_CONSOLE_LINE_INPUT_H_
#define ZELKORA_CONSOLE_LINE_INPUT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cells/keys.h"

namespace zelkora {

class Console;

constexpr int LineInputLimit = 255;
// Characters typed ahead are entered together, at most this many at a time, and a paste
// the terminal marks in groups of its own. A group of several keys that the limit refuses
// takes the typed keys after it along, up to the next key that types nothing or the
// paste's end, so that a long paste keeps its start and never its end alone.
constexpr std::size_t TypedGroupLimit = 16;
// A paste the terminal marks ends at its end marker; any other is over once no key has
// come for this long, counted from the last key waiting.
constexpr int PasteEndMs = 100;

struct LineEdit {
  std::string Text;          // code page 437 codes
  std::size_t Position = 0;  // 0 to Text.size(): the character under the cursor
  bool InsertMode = false;   // off: typing replaces the character under the cursor
};

// Enters typed codes at the position, over or before the characters there, and moves
// past them. Returns the first changed index; nothing, and no change, when the text would
// grow past LineInputLimit.
std::optional<std::size_t> EnterTyped(LineEdit& edit, std::string_view codes);
// The blanks Tab types at a position: up to the next multiple of 8.
std::size_t TabBlanks(std::size_t position);
// The codes a key types at `position`: a character its code, Tab blanks up to the next
// multiple of 8, Right one blank when the position is the text's end (`at_end`). Empty for
// every other key. The one rule for typing, with and without a typed group.
std::string TypedCodes(KeyPress key, std::size_t position, bool at_end);

// The effect of one key on an edit.
struct EditEffect {
  std::optional<std::size_t> FirstChanged;  // the text changed from this index on
  bool Refused = false;                     // typed codes refused by the limit: one beep
};

// Applies one key to the edit, typing at once (no typed group). Keys whose effect lies
// outside the edit (Ctrl-T, Ctrl-C, Break, F1 to F12, keys without a meaning) leave it as
// it is; Enter moves the position to the end.
EditEffect ApplyKey(LineEdit& edit, KeyPress key);

// The stop at the end of keyboard input while an answer is asked for: ErrorStop with
// InputPastEnd, raised from one place whichever way the answer is read, so that its report
// line is the same.
[[noreturn]] void StopAtEndOfInput();

// Returns the text as edited, blanks included, not upper-cased. Ctrl-C and Ctrl-Break end
// the run through BreakStop; the end of keyboard input through ErrorStop(InputPastEnd).
std::string LineInput(Console& console);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_LINE_INPUT_H_
