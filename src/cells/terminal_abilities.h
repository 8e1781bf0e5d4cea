// What the terminal can do beyond the fixed ANSI set that every backend assumes. The
// POSIX backend reads it from terminfo; a scripted run or a terminal without an entry gets
// the defaults, which assume nothing beyond that set.
#ifndef ZELKORA_CELLS_TERMINAL_ABILITIES_H_
#define ZELKORA_CELLS_TERMINAL_ABILITIES_H_

namespace zelkora {

struct TerminalAbilities {
  // Erase commands (ED, EL, ECH) fill with the current background (terminfo bce).
  bool BackColourErase = false;
  // ECH (erase characters) exists (terminfo ech).
  bool EraseCharacters = false;
  // DECSCUSR (CSI n SP q) sets the cursor's shape (terminfo Ss). On when terminfo is not
  // asked (a scripted run, a terminal without an entry): terminals that lack it ignore it.
  bool CursorStyle = true;
  // The Linux console (TERM linux*): it ignores DECSCUSR and has CSI ? n c for shapes.
  bool LinuxConsole = false;
  // A terminfo entry was read: the facts above are the entry's, not the defaults.
  bool Described = false;
  // No colour codes (an entry with fewer than 8 colours, or NO_COLOR): attributes instead.
  bool Monochrome = false;
  // The cursor can be put anywhere (terminfo cup): without it no screen can be drawn, and
  // the run is shown as plain lines.
  bool CursorAddressing = true;
  // The terminal marks a paste once asked (terminfo BE, BD, PS and PE, in the forms
  // mode_bytes.h sends and the key decoder reads): a refused paste then ends at its end.
  bool BracketedPaste = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CELLS_TERMINAL_ABILITIES_H_
