#include "platform/posix_modes.h"

namespace zelkora {

termios RawMode(termios mode) {
  // Input: no flow control (Ctrl-S and Ctrl-Q are keys), CR and LF as typed, all eight
  // bits, no parity marking or checking. A line break still raises SIGINT: Ctrl-Break.
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK);
  mode.c_iflag |= BRKINT;
  // Output: no processing, so an LF stays an LF and every move is the renderer's own.
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Control: eight-bit characters without parity.
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  // Local: no echo and no line editing; Ctrl-C, Ctrl-Z, Ctrl-\ and Ctrl-V arrive as bytes.
  mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  // A read returns as soon as one byte is there; poll does the waiting.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

termios LineMode(termios mode) {
  mode.c_iflag |= ICRNL;
  mode.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
  mode.c_oflag |= OPOST | ONLCR;
  mode.c_lflag |= ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  return mode;
}

}  // namespace zelkora
