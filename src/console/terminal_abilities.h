// What the terminal can do beyond the fixed ANSI set that every backend assumes. The
// POSIX backend reads it from terminfo; a scripted run or an unknown terminal gets the
// defaults, which assume nothing.
#ifndef ZELKORA_CONSOLE_TERMINAL_ABILITIES_H_
#define ZELKORA_CONSOLE_TERMINAL_ABILITIES_H_

namespace zelkora {

struct TerminalAbilities {
  // Erase commands (ED, EL, ECH) fill with the current background (terminfo bce).
  bool BackColourErase = false;
  // ECH (erase characters) exists (terminfo ech).
  bool EraseCharacters = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_TERMINAL_ABILITIES_H_
