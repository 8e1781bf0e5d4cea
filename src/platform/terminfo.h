// The few terminal facts the program takes from terminfo (ncurses' tinfo): bce, whether
// ech exists, whether Ss (DECSCUSR) exists, whether the terminal has at least 8 colours,
// whether it can place the cursor at all (cup) and whether it marks pastes (the extended
// BE, BD, PS and PE).
// Everything else stays the built-in ANSI set: the entries' exact colour counts and end
// sequences would lose the bright colours and leave a steady block cursor behind. POSIX
// only.
#ifndef ZELKORA_PLATFORM_TERMINFO_H_
#define ZELKORA_PLATFORM_TERMINFO_H_

#include "cells/terminal_abilities.h"

namespace zelkora {

// The abilities of terminal type term, as its terminfo entry gives them. A type without
// an entry gets the defaults (the built-in set, no bce); nothing is printed either way.
// TERM linux* marks the Linux console.
TerminalAbilities TerminfoAbilities(const char* term);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_TERMINFO_H_
