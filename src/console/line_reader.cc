/*
 * Cuts whole lines from a buffer that stream reads fill, looking for a SIGINT before each buffered
 * line is handed over.
 */
#include "console/line_reader.h"

#include "console/line_stream.h"
#include "console/terminal.h"

namespace zelkora {

bool LineReader::TakeLine(std::string& line) {
  // The flag outlasts an empty buffer: "ab\r" and then "\ncd\n" give "ab" and "cd", with no empty
  // line between.
  if (after_cr_ && !pending_.empty()) {
    if (pending_.front() == '\n') pending_.erase(0, 1);
    after_cr_ = false;
  }
  const std::size_t end = pending_.find_first_of("\r\n");
  if (end == std::string::npos) return false;
  line.assign(pending_, 0, end);
  after_cr_ = pending_[end] == '\r';
  pending_.erase(0, end + 1);
  return true;
}

LineEvent LineReader::Read(std::string& line) {
  for (;;) {
    if (terminal_.TakeBreak()) {
      pending_.clear();
      return LineEvent::Break;
    }
    if (TakeLine(line)) return LineEvent::Line;
    // Idle needs no case: the loop goes round and looks for the break.
    if (stream_.Read(pending_, -1) == ReadResult::Ended) {
      ended_ = true;
      // A break that ended the input (a hang-up after it) still counts as the break.
      if (terminal_.TakeBreak()) return LineEvent::Break;
      if (TakeLine(line)) return LineEvent::Line;
      return LineEvent::Ended;
    }
  }
}

void LineReader::Discard() {
  pending_.clear();
  stream_.DiscardInput();
}

}  // namespace zelkora
