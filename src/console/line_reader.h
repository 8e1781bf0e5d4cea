// Whole lines from the plain lines' stream (line_stream.h): the terminal's own line editing
// (or a script) hands over lines, and this only cuts them apart. A line ends at LF or at
// CR, and a CR LF pair ends one line, even split across two reads. The terminal says
// whether a SIGINT came.
#ifndef ZELKORA_CONSOLE_LINE_READER_H_
#define ZELKORA_CONSOLE_LINE_READER_H_

#include <string>

namespace zelkora {

class LineStream;
class Terminal;

enum class LineEvent {
  Line,   // a whole line, without its end
  Break,  // a SIGINT (Ctrl-C): the line begun is dropped
  Ended,  // the end of input (Ctrl-D on an empty line, a script's end); a last line
          // without its end is dropped with it, as the screens drop keys without Enter
};

class LineReader {
 public:
  LineReader(Terminal& terminal, LineStream& stream) : terminal_(terminal), stream_(stream) {}

  // Waits with no time limit for the next line. A SIGINT that came before the wait is
  // taken first.
  LineEvent Read(std::string& line);
  // Drops the lines and bytes waiting, here and in the system.
  void Discard();
  // The input has ended: nothing more can be read.
  bool Ended() const { return ended_; }

 private:
  // A whole line in pending_: moved to line.
  bool TakeLine(std::string& line);

  Terminal& terminal_;
  LineStream& stream_;
  std::string pending_;
  bool ended_ = false;
  bool after_cr_ = false;  // the last line ended in CR: an LF first in the next bytes is its
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_LINE_READER_H_
