// The terminal modes the program changes for its run, each with the sequence that undoes
// it: the start sequences go out at start (only to a terminal), the undo sequences at every
// end, in this order, after the cursor's own shape where the renderer changed it; the
// colours in force stay, as on a PC. Modes the renderer changes while it draws have no
// start sequence here.
#ifndef ZELKORA_CELLS_MODE_BYTES_H_
#define ZELKORA_CELLS_MODE_BYTES_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "cells/cursor_bytes.h"

namespace zelkora {

// The byte every sequence begins with: a write that holds it has changed some mode.
inline constexpr char SequenceByte = '\x1b';

struct ModeChange {
  std::string_view Start;
  std::string_view Undo;
};
inline constexpr ModeChange ModeChanges[] = {
    // Margins: a program that crashed may have left a scrolling region, inside which the
    // renderer's LF moves would scroll. DECSTBM homes the cursor, so the cursor is saved and
    // put back around it: a report before the takeover goes at the shell's own cursor. No
    // undo: the whole screen is every terminal's default, and nothing here sets margins.
    {"\x1b"
     "7\x1b[r\x1b"
     "8",
     ""},
    // Cursor keys and keypad keys in normal mode (a crashed program may have left DECCKM on);
    // normal is where they stay.
    {"\x1b[?1l\x1b>", ""},
    // The renderer hides the cursor (only once the screen started: a report written
    // before that is plain text at the shell's own cursor).
    {"", CursorShowBytes},
    // Autowrap off: the cell model does the wrapping.
    {"\x1b[?7l", "\x1b[?7h"},
};

// Bracketed paste, only on a terminal whose entry has it (TerminalAbilities::
// BracketedPaste): the first frame turns it on, every end off again, and a continue after a
// stop on. The terminal then sends each paste between the two markers (CSI 200 ~ and
// CSI 201 ~), which the key decoder takes as no key.
inline constexpr std::string_view PasteMarksOnBytes = "\x1b[?2004h";
inline constexpr std::string_view PasteMarksOffBytes = "\x1b[?2004l";
inline constexpr std::string_view PasteStartBytes = "\x1b[200~";
inline constexpr std::string_view PasteEndBytes = "\x1b[201~";

// The start or the undo sequences of every mode, joined, so that each goes out in one write.
template <std::string_view ModeChange::*Part>
constexpr auto JoinedModes() {
  constexpr std::size_t size = [] {
    std::size_t total = 0;
    for (const ModeChange& mode : ModeChanges) total += (mode.*Part).size();
    return total;
  }();
  std::array<char, size> bytes{};
  std::size_t at = 0;
  for (const ModeChange& mode : ModeChanges) {
    for (char c : mode.*Part) bytes[at++] = c;
  }
  return bytes;
}
inline constexpr auto ModeStartBytes = JoinedModes<&ModeChange::Start>();
inline constexpr auto ModeUndoBytes = JoinedModes<&ModeChange::Undo>();

}  // namespace zelkora

#endif  // ZELKORA_CELLS_MODE_BYTES_H_
