// The terminal's line discipline while the program runs: raw for the screens, its own line
// editing for the plain lines.
#ifndef ZELKORA_PLATFORM_POSIX_MODES_H_
#define ZELKORA_PLATFORM_POSIX_MODES_H_

#include <termios.h>

namespace zelkora {

// The terminal's modes while the program runs, from the ones it found.
termios RawMode(termios mode);
// The modes of a run in plain lines: the terminal's own, with its line editing, echo and
// special keys (Ctrl-C, Ctrl-Z, Ctrl-Backslash, Ctrl-D) sure to be on, and Enter read as
// a line end.
termios LineMode(termios mode);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_POSIX_MODES_H_
