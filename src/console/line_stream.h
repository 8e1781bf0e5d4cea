// What the plain lines go through, in place of a display and a key source: text out and
// whole lines in, with the terminal's own line editing between (canonical mode with echo
// on POSIX, the cooked console on Windows, or a script's lines). It carries no escape
// sequence and no keys, only glyphs, line ends, the bell and typed lines.
#ifndef ZELKORA_CONSOLE_LINE_STREAM_H_
#define ZELKORA_CONSOLE_LINE_STREAM_H_

#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zelkora {

class LineStream {
 public:
  virtual ~LineStream() = default;

  // Glyphs in the terminal's charset, LF the line end (a terminal's own output processing
  // makes it CR LF), BEL the bell.
  virtual void Write(std::string_view text) = 0;
  // Waits up to timeout_ms (-1: no limit) for input and appends what came: the bytes of
  // lines as the line editing hands them over, each ended by LF or CR (a script's may end in
  // CR LF).
  virtual ReadResult Read(std::string& out, int timeout_ms) = 0;
  // Drops what was typed and not read yet.
  virtual void DiscardInput() = 0;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_LINE_STREAM_H_
