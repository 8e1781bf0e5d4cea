// Replays a scripted run in process through a real Console and RunSetup, and works out at
// every flush the fewest bytes any renderer of this kind could have sent for it: each
// changed cell's glyph, one SGR per change of colour, one absolute cursor move per gap
// (or the skipped cells again when that is shorter), the cursor's own show, hide and shape
// changes, and the bells. Header only: every bench program includes it.
#ifndef ZELKORA_BENCH_REPLAY_H_
#define ZELKORA_BENCH_REPLAY_H_

#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "console/text_screen.h"
#include "setup/file_system.h"
#include "setup/run_setup.h"

namespace zelkora::bench {

inline int Digits(int number) {
  return number >= 100 ? 3 : number >= 10 ? 2 : 1;
}

// CSI row;col H in its shortest form (a 1 may be left out).
inline int MoveSize(int row, int column) {
  if (row == 1 && column == 1) return 3;
  if (column == 1) return 3 + Digits(row);
  if (row == 1) return 4 + Digits(column);
  return 4 + Digits(row) + Digits(column);
}

inline int AnsiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}
inline int FgSgr(int fg) {
  return fg < 8 ? 30 + AnsiColour(fg) : 90 + AnsiColour(fg - 8);
}
inline int BgSgr(int bg) {
  return bg < 8 ? 40 + AnsiColour(bg) : 100 + AnsiColour(bg - 8);
}

// The terminal as the ideal renderer would know it, and the bound of each flush.
class FlushBound {
 public:
  // The fewest bytes that bring the terminal from what it showed to what screen holds.
  std::size_t Next(const TextScreen& screen, int bells) {
    std::size_t bytes = static_cast<std::size_t>(bells);
    for (int row = 1; row <= ScreenRows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        Cell& shown = shown_[TextScreen::Index(row, column)];
        if (valid_ && shown == cell) continue;
        if (row_ != row || column_ != column) bytes += GapSize(screen, row, column);
        bytes += PenSize(cell.Fg & 15, cell.Bg & 15);
        bytes += GlyphUtf8(cell.Code).size();
        shown = cell;
        row_ = column < ScreenColumns ? row : 0;
        column_ = column < ScreenColumns ? column + 1 : 0;
      }
    }
    valid_ = true;
    const bool visible = screen.Cursor != CursorShape::Hidden;
    if (visible) {
      if (row_ != screen.Row() || column_ != screen.Column()) {
        bytes += MoveSize(screen.Row(), screen.Column());
        row_ = screen.Row();
        column_ = screen.Column();
      }
      if (!shape_known_ || shape_ != screen.Cursor) bytes += 5;  // CSI n SP q
      shape_known_ = true;
      shape_ = screen.Cursor;
    }
    if (!visible_known_ || visible_ != visible) bytes += 6;  // CSI ?25h or CSI ?25l
    visible_known_ = true;
    visible_ = visible;
    return bytes;
  }

 private:
  std::size_t GapSize(const TextScreen& screen, int row, int column) const {
    const std::size_t move = static_cast<std::size_t>(MoveSize(row, column));
    if (row_ != row || column_ <= 0 || column_ > column) return move;
    std::size_t again = 0;
    for (int c = column_; c < column && again < move; ++c) {
      const Cell& cell = screen.At(row, c);
      if ((cell.Fg & 15) != fg_ || (cell.Bg & 15) != bg_) return move;
      again += GlyphUtf8(cell.Code).size();
    }
    return again < move ? again : move;
  }

  std::size_t PenSize(int fg, int bg) {
    const bool fg_changed = fg != fg_;
    const bool bg_changed = bg != bg_;
    fg_ = fg;
    bg_ = bg;
    if (fg_changed && bg_changed) return 4 + Digits(FgSgr(fg)) + Digits(BgSgr(bg));
    if (fg_changed) return 3 + Digits(FgSgr(fg));
    if (bg_changed) return 3 + Digits(BgSgr(bg));
    return 0;
  }

  Cells shown_{};
  bool valid_ = false;
  int row_ = 0;  // 0: unknown
  int column_ = 0;
  int fg_ = -1;
  int bg_ = -1;
  bool shape_known_ = false;
  CursorShape shape_ = CursorShape::Hidden;
  bool visible_known_ = false;
  bool visible_ = false;
};

// One Terminal::Write of the console (one flush), the bound for it, and how many keys had
// been handed over before it.
struct FlushRecord {
  std::size_t KeysRead = 0;
  std::size_t Bytes = 0;
  std::size_t Bound = 0;
};

// How the keys reach the program: Typed hands over one key per wait with no time limit, as
// a person types after each frame, with never any type-ahead; Script has them all there
// at once, as standard input redirected from a file or a pipe.
enum class KeyFeed { Typed, Script };

// A terminal over a list of keys that records every flush with its bound.
class ReplayTerminal : public Terminal {
 public:
  explicit ReplayTerminal(std::vector<std::string> keys, KeyFeed feed = KeyFeed::Typed)
      : keys_(std::move(keys)), feed_(feed) {}

  void Watch(const Console& console) { console_ = &console; }
  const std::vector<FlushRecord>& Flushes() const { return flushes_; }
  std::size_t TotalBytes() const { return total_; }
  std::size_t TotalBound() const {
    std::size_t sum = 0;
    for (const FlushRecord& flush : flushes_) sum += flush.Bound;
    return sum;
  }
  // The bytes and the bound of everything flushed between handing over key `index` (0-based)
  // and the next wait for a key.
  std::pair<std::size_t, std::size_t> AnswerTo(std::size_t index) const {
    std::size_t bytes = 0;
    std::size_t bound = 0;
    for (const FlushRecord& flush : flushes_) {
      if (flush.KeysRead != index + 1) continue;
      bytes += flush.Bytes;
      bound += flush.Bound;
    }
    return {bytes, bound};
  }

  void Start() override {}
  void Restore() override {}
  void Write(std::string_view bytes) override {
    total_ += bytes.size();
    FlushRecord record{next_, bytes.size(), 0};
    if (console_ != nullptr && console_->Screen.TakenOver()) {
      int bells = 0;
      for (char byte : bytes) bells += byte == '\a';
      record.Bound = bound_.Next(console_->Screen, bells);
    }
    flushes_.push_back(record);
  }
  ReadResult Read(std::string& out, int timeout_ms) override {
    if (next_ == keys_.size()) return ReadResult::Ended;
    if (feed_ == KeyFeed::Script) {
      for (; next_ < keys_.size(); ++next_) out += keys_[next_];
      return ReadResult::Bytes;
    }
    // Nothing typed ahead, nothing within a short timer.
    if (timeout_ms >= 0) return ReadResult::Idle;
    out += keys_[next_++];
    return ReadResult::Bytes;
  }
  void DiscardInput() override {}
  bool InputIsTerminal() const override { return false; }
  bool OutputIsTerminal() const override { return true; }
  TerminalSize Size() override { return {}; }
  Charset Glyphs() const override { return Charset::Utf8; }
  bool TakeBreak() override { return false; }
  bool TakeRepaint() override { return false; }
  void Pause(int) override {}

 private:
  std::vector<std::string> keys_;
  KeyFeed feed_;
  std::size_t next_ = 0;
  const Console* console_ = nullptr;
  FlushBound bound_;
  std::vector<FlushRecord> flushes_;
  std::size_t total_ = 0;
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
      RunSetup("", console, *files);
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
