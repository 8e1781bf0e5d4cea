/*
 * Plays a queue of scripted arrivals to its readers and keeps what they write back. ReadSome alone
 * advances the queue, by at most one arrival per call: bytes become ready input, while a break or
 * resize sets a flag and returns Idle, leaving the caller to collect the flag through TakeBreak or
 * TakeRepaint.
 */
#include "support/script_terminal.h"

#include "console/byte_display.h"
#include "console/byte_keys.h"
#include "console/line_stream.h"

namespace zelkora {

ScriptTerminal::ScriptTerminal(std::string_view keys, bool input_is_terminal)
    : ready_(keys), input_is_terminal_(input_is_terminal) {
  // Output follows the input's kind until SetOutputIsTerminal changes it separately.
  kind_.OutputIsTerminal = input_is_terminal;
}

std::unique_ptr<Display> ScriptTerminal::MakeDisplay() {
  return std::make_unique<ByteDisplay>(*this, kind_, shape_);
}

std::unique_ptr<KeySource> ScriptTerminal::MakeKeySource() {
  return std::make_unique<ByteKeys>(*this, kind_, shape_);
}

namespace {

// The plain lines over the same script and the same kept output.
class ScriptLines final : public LineStream {
 public:
  explicit ScriptLines(ScriptTerminal& terminal) : terminal_(terminal) {}
  void Write(std::string_view text) override { terminal_.Write(text); }
  ReadResult Read(std::string& out, int timeout_ms) override {
    return terminal_.Read(out, timeout_ms);
  }
  void DiscardInput() override { terminal_.DiscardInput(); }

 private:
  ScriptTerminal& terminal_;
};

}  // namespace

// The result keeps a reference to this terminal, which must outlive it.
std::unique_ptr<LineStream> ScriptTerminal::UseLines() {
  return std::make_unique<ScriptLines>(*this);
}

ScriptTerminal& ScriptTerminal::Later(std::string_view bytes) {
  arrivals_.push_back({Event::Bytes, false, std::string(bytes), {}});
  return *this;
}

ScriptTerminal& ScriptTerminal::Soon(std::string_view bytes) {
  arrivals_.push_back({Event::Bytes, true, std::string(bytes), {}});
  return *this;
}

ScriptTerminal& ScriptTerminal::BreakLater() {
  arrivals_.push_back({Event::Break, false, {}, {}});
  return *this;
}

ScriptTerminal& ScriptTerminal::ResizeLater(TerminalSize size) {
  arrivals_.push_back({Event::Resize, false, {}, size});
  return *this;
}

std::string ScriptTerminal::Unread() const {
  std::string bytes = ready_;
  for (const Arrival& arrival : arrivals_) bytes += arrival.Bytes;
  return bytes;
}

void ScriptTerminal::Write(std::string_view bytes) {
  output_ += bytes;
  ++writes_;
}

ReadResult ScriptTerminal::Read(std::string& out, int timeout_ms) {
  return ReadSome(out, timeout_ms, std::string::npos);
}

ReadResult ScriptTerminal::ReadSome(std::string& out, int timeout_ms, std::size_t most) {
  // Only the front arrival is examined, so a Later one holds back a Soon one queued behind it. A
  // zero timeout takes nothing from the queue.
  if (ready_.empty() && timeout_ms != 0 && !arrivals_.empty() &&
      (timeout_ms < 0 || arrivals_.front().Soon)) {
    Arrival arrival = std::move(arrivals_.front());
    arrivals_.pop_front();
    switch (arrival.What) {
      case Event::Bytes:
        ready_ = std::move(arrival.Bytes);
        break;
      case Event::Break:
        break_ = true;
        return ReadResult::Idle;  // the signal interrupts the wait
      case Event::Resize:
        size_ = arrival.Size;
        repaint_ = true;
        return ReadResult::Idle;
    }
  }
  if (!ready_.empty()) {
    // With "abc" ready and `most` 2, "ab" is appended to `out` and "c" waits for the next call;
    // npos takes everything.
    out += ready_.substr(0, most);
    ready_.erase(0, most);
    return ReadResult::Input;
  }
  // A break queued last still returns Idle above; the end is reported by the next read, even one
  // with a zero timeout.
  if (arrivals_.empty()) {
    ended_ = true;
    return ReadResult::Ended;
  }
  return ReadResult::Idle;  // the time ran out before the next arrival
}

void ScriptTerminal::DiscardInput() {
  // Queued arrivals survive; only bytes already ready are dropped.
  ready_.clear();
  ++discards_;
}

// Taking clears the flag, so breaks that arrive before one call are reported as a single break.
bool ScriptTerminal::TakeBreak() {
  bool taken = break_;
  break_ = false;
  return taken;
}

bool ScriptTerminal::TakeRepaint() {
  bool taken = repaint_;
  repaint_ = false;
  return taken;
}

}  // namespace zelkora
