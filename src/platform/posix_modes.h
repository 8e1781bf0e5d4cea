// The terminal's line discipline while the program runs.
#ifndef ZELKORA_PLATFORM_POSIX_MODES_H_
#define ZELKORA_PLATFORM_POSIX_MODES_H_

#include <termios.h>

namespace zelkora {

// The terminal's modes while the program runs, from the ones it found.
termios RawMode(termios mode);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_POSIX_MODES_H_
