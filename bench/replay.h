// Replays a scripted run in process through a real Console and RunSetup, on a terminal of
// a chosen kind (charset and abilities), and at every flush works out the two yardsticks
// of reference_encoder.h for the frame the console flushed: the floor and the reference
// encoder's bytes. The renderer's bytes and the reference's are each fed to a libvterm
// screen of that kind, which must show the frame. Header only: every bench program
// includes it.
#ifndef ZELKORA_BENCH_REPLAY_H_
#define ZELKORA_BENCH_REPLAY_H_

#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cells/text_screen.h"
#include "console/byte_display.h"
#include "console/byte_keys.h"
#include "console/byte_stream.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "program/run_setup.h"
#include "reference_encoder.h"
#include "platform/backends.h"
#include "settings/file_system.h"
#include "support/running_process.h"
#include "support/vterm_screen.h"

namespace zelkora::bench {

// One write of the console's display (one flush), its yardsticks, and how many keys had
// been handed over before it.
struct FlushRecord {
  std::size_t KeysRead = 0;
  std::size_t Bytes = 0;
  std::size_t Floor = 0;
  std::size_t Reference = 0;
  // The end's cursor and colours for the shell (Console::WriteEnd), not a frame: every
  // encoder has to send it, so it counts in the reference as it is.
  bool End = false;
};

// Sums of FlushRecord over some flushes.
struct Totals {
  std::size_t Bytes = 0;
  std::size_t Floor = 0;
  std::size_t Reference = 0;
};

// A terminal as the bench meets it: xterm-256color declares bce and ech; tmux-256color
// declares ech but not bce, so the renderer erases nothing inside the screen there.
struct TerminalKind {
  const char* Name;
  const char* Term;
  Charset Glyphs;
  TerminalAbilities Abilities;
};
constexpr TerminalKind BceTerminal{"bce", "xterm-256color", Charset::Utf8, {true, true}};
constexpr TerminalKind PlainTerminal{"no bce", "tmux-256color", Charset::Utf8, {false, true}};

// How the keys reach the program: Typed hands over one key per wait with no time limit, as
// a person types after each frame, with never any type-ahead; Answers hands over one answer
// (up to its Enter) per such wait, as typed quickly or pasted; Script has them all there at
// once, as standard input redirected from a file or a pipe.
enum class KeyFeed { Typed, Answers, Script };

// A terminal over a list of keys that records every flush with its yardsticks.
class ReplayTerminal : public Terminal, public ByteStream {
 public:
  // measure false: no yardsticks, for timing the run itself.
  explicit ReplayTerminal(std::vector<std::string> keys, KeyFeed feed = KeyFeed::Typed,
                          const TerminalKind& kind = BceTerminal, bool measure = true)
      : keys_(std::move(keys)),
        feed_(feed),
        kind_(kind),
        measure_(measure),
        reference_(kind.Glyphs, kind.Abilities),
        renderer_screen_(ScreenRows, kind.Glyphs, kind.Abilities.BackColourErase),
        reference_screen_(ScreenRows, kind.Glyphs, kind.Abilities.BackColourErase) {
    byte_kind_.Glyphs = kind.Glyphs;
    byte_kind_.Abilities = kind.Abilities;
    byte_kind_.OutputIsTerminal = true;
  }

  void Watch(const Console& console) { console_ = &console; }
  const std::vector<FlushRecord>& Flushes() const { return flushes_; }
  // The last flush of a frame (before the end's own bytes).
  const FlushRecord& LastFrame() const {
    for (auto flush = flushes_.rbegin(); flush != flushes_.rend(); ++flush) {
      if (!flush->End) return *flush;
    }
    return flushes_.front();
  }
  Totals Total() const {
    Totals sum;
    for (const FlushRecord& flush : flushes_) Add(sum, flush);
    return sum;
  }
  // Everything flushed between handing over key `index` (0-based) and the next wait.
  Totals AnswerTo(std::size_t index) const {
    Totals sum;
    for (const FlushRecord& flush : flushes_) {
      if (flush.KeysRead == index + 1) Add(sum, flush);
    }
    return sum;
  }
  // Flushes after which the renderer's or the reference's screen differed from the model,
  // and the first difference seen.
  int RendererFaults() const { return renderer_faults_; }
  int ReferenceFaults() const { return reference_faults_; }
  const std::string& FirstFault() const { return first_fault_; }

  void Start() override {}
  void Restore() override {}
  void WriteErrorLine(std::string_view) override {}  // a replayed run reports no failure
  void Write(std::string_view bytes) override {
    FlushRecord record{next_, bytes.size(), 0, 0};
    if (ending_) {
      record.Reference = bytes.size();
      record.End = true;
    } else if (measure_ && console_ != nullptr && console_->ScreenStarted()) {
      const TextScreen& screen = console_->Screen;
      int bells = 0;
      for (char byte : bytes) bells += byte == '\a';
      const Frame frame = FrameOf(screen, kind_.Glyphs);
      record.Floor = Floor(shown_ ? shown_.get() : nullptr, frame);
      shown_ = std::make_unique<Frame>(frame);
      const std::string reference = reference_.Encode(screen, bells);
      record.Reference = reference.size();
      renderer_screen_.Feed(bytes);
      reference_screen_.Feed(reference);
      Check(renderer_screen_, screen, "renderer", renderer_faults_);
      Check(reference_screen_, screen, "reference", reference_faults_);
    }
    flushes_.push_back(record);
  }
  ReadResult Read(std::string& out, int timeout_ms) override {
    if (next_ == keys_.size()) return ReadResult::Ended;
    if (feed_ == KeyFeed::Script) {
      for (; next_ < keys_.size(); ++next_) out += keys_[next_];
      return ReadResult::Input;
    }
    // Nothing typed ahead, nothing within a short timer.
    if (timeout_ms >= 0) return ReadResult::Idle;
    do {
      out += keys_[next_++];
    } while (feed_ == KeyFeed::Answers && out.back() != '\r' && next_ < keys_.size());
    return ReadResult::Input;
  }
  void DiscardInput() override {}
  bool InputIsTerminal() const override { return false; }
  bool OutputIsTerminal() const override { return true; }
  TerminalSize Size() override { return {}; }
  Charset CharsetInUse() const override { return kind_.Glyphs; }
  bool TakeBreak() override { return false; }
  bool TakeRepaint() override { return false; }
  void Pause(int) override {}
  std::unique_ptr<Display> MakeDisplay() override { return std::make_unique<EndWatch>(*this); }
  std::unique_ptr<KeySource> MakeKeySource() override {
    return std::make_unique<ByteKeys>(*this, byte_kind_, shape_);
  }

 private:
  // The byte display, telling the terminal which write is the end's.
  class EndWatch final : public Display {
   public:
    explicit EndWatch(ReplayTerminal& terminal)
        : terminal_(terminal), display_(terminal, terminal.byte_kind_, terminal.shape_) {}
    void Show(const DisplayFrame& frame) override { display_.Show(frame); }
    void Forget() override { display_.Forget(); }
    void WritePlain(std::string_view text) override { display_.WritePlain(text); }
    void WriteEnd(const TextScreen& screen, bool fresh_line) override {
      terminal_.ending_ = true;
      display_.WriteEnd(screen, fresh_line);
      terminal_.ending_ = false;
    }

   private:
    ReplayTerminal& terminal_;
    ByteDisplay display_;
  };

  static void Add(Totals& sum, const FlushRecord& flush) {
    sum.Bytes += flush.Bytes;
    sum.Floor += flush.Floor;
    sum.Reference += flush.Reference;
  }
  void Check(const VtermScreen& terminal, const TextScreen& screen, const char* who, int& faults) {
    std::vector<std::string> differences = terminal.Differences(screen, ScreenRows);
    const bool cursor_shown = screen.Cursor != CursorShape::Hidden;
    if (cursor_shown != terminal.CursorVisible() ||
        (cursor_shown &&
         (terminal.CursorRow() != screen.Row() || terminal.CursorColumn() != screen.Column()))) {
      differences.push_back("the cursor");
    }
    if (differences.empty()) return;
    ++faults;
    if (first_fault_.empty()) {
      first_fault_ = std::string(who) + " after flush " + std::to_string(flushes_.size() + 1) +
                     ": " + differences.front();
    }
  }

  std::vector<std::string> keys_;
  KeyFeed feed_;
  TerminalKind kind_;
  bool measure_;
  std::size_t next_ = 0;
  const Console* console_ = nullptr;
  std::unique_ptr<Frame> shown_;
  ReferenceEncoder reference_;
  VtermScreen renderer_screen_;
  VtermScreen reference_screen_;
  int renderer_faults_ = 0;
  int reference_faults_ = 0;
  std::string first_fault_;
  std::vector<FlushRecord> flushes_;
  ByteTerminalKind byte_kind_;
  CursorShapeExchange shape_;  // asks nothing
  bool ending_ = false;        // the write under way is the end's
};

// The typical first run: the instruction screen, the four settings, door 1 added, "x", and
// a key for the completion screen.
constexpr std::string_view TypicalRunUpToDoors = "\r123\rc:\\veltin\rc:\\veltout\rc:\\utility\r";
constexpr std::string_view TypicalRunFromDoors = "1\rgame.cfg\rc:\\doors\\game\rx\r ";
// An answer on the door screen that names no door: its pass changes nothing.
constexpr std::string_view IdleDoorAnswer = "0\r";

// One entry per key; with_idle_door_pass puts IdleDoorAnswer before door 1 is added.
inline std::vector<std::string> TypicalRunKeys(bool with_idle_door_pass = false) {
  std::string text(TypicalRunUpToDoors);
  if (with_idle_door_pass) text += IdleDoorAnswer;
  text += TypicalRunFromDoors;
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

// In TypicalRunKeys(true): the index of the idle answer's echoed key and of its Enter.
constexpr std::size_t IdleDoorEcho = TypicalRunUpToDoors.size();
constexpr std::size_t IdleDoorEnter = TypicalRunUpToDoors.size() + 1;

// Runs RunSetup in directory `dir` (VELTRANE.INI is read and written there) over the keys;
// returns the exit status. The terminal keeps the flushes.
inline int Replay(const std::string& dir, ReplayTerminal& terminal) {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || chdir(dir.c_str()) != 0) return -1;
  int status = -1;
  {
    Console console(terminal);
    terminal.Watch(console);
    auto files = MakeFileSystem();
    try {
      RunSetup("", console, *files, RunningProcess());
    } catch (const ProgramExit& exit) {
      status = exit.Status;
    } catch (const Failure& failure) {
      status = 1000 + failure.Number;  // escaped the driver's report
    }
  }
  if (chdir(here) != 0) return -1;
  return status;
}

}  // namespace zelkora::bench

#endif  // ZELKORA_BENCH_REPLAY_H_
