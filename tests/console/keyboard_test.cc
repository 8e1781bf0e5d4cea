/*
 * Checks how a Keyboard turns bytes and their timing into queued keys, above all when an Esc
 * stands alone and when it starts a sequence. A terminal makes the KeySource, the Keyboard reads
 * through it, and the tests call Poll or WaitMore before they Pop. ClockTerminal measures the
 * waits to the millisecond on a fake clock; ScriptTerminal serves where only the order of arrivals
 * matters. A true result from WaitMore means that the wait ended before the end of input, not that
 * a key is queued.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/byte_display.h"
#include "console/byte_keys.h"
#include "console/byte_stream.h"
#include "support/key_presses.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// A terminal on a fake clock: bytes arrive at given times, and a wait with a time limit
// moves the clock on by the limit when nothing arrives within it.
class ClockTerminal : public Terminal, public ByteStream {
 public:
  // Without an argument the kind keeps its own default wait, so the tests of the default measure
  // the real one.
  explicit ClockTerminal(std::optional<int> escape_wait_ms = std::nullopt) {
    if (escape_wait_ms) kind_.EscapeWaitMs = *escape_wait_ms;
  }
  // Arrivals must be added in order of time, since Read looks only at the front one.
  void At(int ms, std::string bytes) { arrivals_.push_back({ms, std::move(bytes)}); }

  ReadResult Read(std::string& out, int timeout_ms) override {
    if (arrivals_.empty()) {
      // A negative limit means waiting for as long as it takes. With no arrivals left that can
      // only be the end, while a limited wait lets its time pass and reports Idle, which is what
      // lets a lone Esc expire.
      if (timeout_ms < 0) return ReadResult::Ended;
      now_ += timeout_ms;
      return ReadResult::Idle;
    }
    const Arrival& next = arrivals_.front();
    // An arrival exactly at the limit still counts. From time 0 with a limit of 100, bytes at 100
    // are delivered; bytes at 101 give Idle with the clock at 100.
    if (timeout_ms >= 0 && next.Ms > now_ + timeout_ms) {
      now_ += timeout_ms;
      return ReadResult::Idle;
    }
    // Bytes whose time has already passed are delivered at once, and the clock never runs
    // backwards.
    now_ = std::max(now_, next.Ms);
    out += next.Bytes;
    // next refers to the front element, so its time and bytes have to be used before this removes
    // it.
    arrivals_.pop_front();
    return ReadResult::Input;
  }

  void Start() override {}
  void Restore() override {}
  void Write(std::string_view) override {}
  void WriteErrorLine(std::string_view) override {}
  void DiscardInput() override {}
  bool InputIsTerminal() const override { return true; }
  bool OutputIsTerminal() const override { return true; }
  TerminalSize Size() override { return {}; }
  Charset CharsetInUse() const override { return Charset::Utf8; }
  bool TakeBreak() override { return false; }
  bool TakeRepaint() override { return false; }
  void Pause(int) override {}
  std::unique_ptr<Display> MakeDisplay() override {
    return std::make_unique<ByteDisplay>(*this, kind_, shape_);
  }
  std::unique_ptr<KeySource> MakeKeySource() override {
    return std::make_unique<ByteKeys>(*this, kind_, shape_);
  }
  // The same time that Read moves on, so intervals measured with it are exact and don't depend on
  // the machine.
  long long ClockMs() const override { return now_; }
  const ByteTerminalKind& Kind() const { return kind_; }

 private:
  struct Arrival {
    int Ms;
    std::string Bytes;
  };
  std::deque<Arrival> arrivals_;
  int now_ = 0;
  ByteTerminalKind kind_;
  CursorShapeExchange shape_;
};

// An arrow key whose "[D" comes gap_ms after its Esc, as over a slow link.
TEST(Keyboard, AnEscWaitsForTheRestOfItsSequence100MsByDefault) {
  const KeyPress left{Key::Left, 0};
  const KeyPress esc{Key::Esc, 0};
  // The gap may equal the wait but not exceed it: 100 ms still makes Left, 101 ms makes Esc and
  // two typed characters. With a wait of 0 a gap of 1 ms already splits the sequence.
  struct Case {
    std::optional<int> escdelay;
    int gap_ms;
    std::vector<KeyPress> keys;
  } cases[] = {
      {std::nullopt, 0, {left}},
      {std::nullopt, 60, {left}},  // split past the old 50 ms
      {std::nullopt, 100, {left}},
      {std::nullopt, 101, {esc, Ch('['), Ch('D')}},
      {std::nullopt, 400, {esc, Ch('['), Ch('D')}},
      {20, 30, {esc, Ch('['), Ch('D')}},  // ESCDELAY=20
      {1000, 900, {left}},
      {0, 1, {esc, Ch('['), Ch('D')}},
  };
  for (const Case& c : cases) {
    ClockTerminal term(c.escdelay);
    term.At(0, "\x1b");
    term.At(c.gap_ms, "[D");
    std::unique_ptr<KeySource> source = term.MakeKeySource();
    Keyboard keyboard(*source);
    std::vector<KeyPress> keys;
    // Each wait ends after an arrival or a settled key, so the queue is drained inside the loop
    // until the end of input makes WaitMore false.
    while (keyboard.WaitMore(-1)) {
      while (!keyboard.Empty()) keys.push_back(keyboard.Pop());
    }
    EXPECT_EQ(keys, c.keys) << "gap " << c.gap_ms << " ms, wait "
                            << (c.escdelay ? *c.escdelay : -1);
  }
}

// Asks for the cursor shape, and keeps what it was told.
struct AskingExchange final : CursorShapeExchange {
  void Answered(const TerminalAnswer& answer) override { Answers.push_back(answer); }
  std::string_view Question() override { return "?"; }
  std::vector<TerminalAnswer> Answers;
};

// ESC P with a report's start is the report only within a second of the question: later,
// no answer is coming, and it is Alt-Shift-P with the keys after it.
TEST(Keyboard, EscPIsTheShapesReportOnlyWithinASecondOfTheQuestion) {
  for (int ms : {999, 1000}) {
    SCOPED_TRACE(ms);
    ClockTerminal term;
    term.At(0, "a");
    term.At(ms, "\x1bP1$r2 q\x1b\\z");
    AskingExchange shape;
    // The question has to be out before the bytes arrive, as a report is accepted only as the
    // answer to one.
    ASSERT_FALSE(shape.Ask().empty());  // with the first frame
    ByteKeys source(term, term.Kind(), shape);
    Keyboard keyboard(source);
    std::vector<KeyPress> keys;
    while (keyboard.WaitMore(-1)) {
      while (!keyboard.Empty()) keys.push_back(keyboard.Pop());
    }
    // At 999 ms the whole report disappears from between a and z and reaches the exchange as shape
    // 2.
    if (ms < 1000) {
      EXPECT_EQ(keys, (std::vector<KeyPress>{Ch('a'), Ch('z')}));
      ASSERT_EQ(shape.Answers.size(), 1u);
      EXPECT_EQ(shape.Answers[0].Shape, "2");
    } else {
      // At 1000 ms ESC P is one key without a meaning and the report's bytes are typed characters.
      // Only the first five keys and the final z are pinned down, not how the report's tail
      // decodes.
      ASSERT_GE(keys.size(), 5u);
      EXPECT_EQ(std::vector<KeyPress>(keys.begin(), keys.begin() + 5),
                (std::vector<KeyPress>{Ch('a'), K(Key::NoMeaning), Ch('1'), Ch('$'), Ch('r')}));
      EXPECT_EQ(keys.back(), Ch('z'));
      EXPECT_TRUE(shape.Answers.empty());
    }
  }
}

TEST(Keyboard, PollTakesWhatIsThereWithoutWaitingForLaterKeys) {
  ScriptTerminal term("ab", true);
  term.Later("c");
  std::unique_ptr<KeySource> source = term.MakeKeySource();
  Keyboard keyboard(*source);
  keyboard.Poll();
  ASSERT_EQ(keyboard.Size(), 2u);
  EXPECT_EQ(keyboard.Pop(), Ch('a'));
  EXPECT_FALSE(keyboard.AtEnd());
  EXPECT_EQ(term.Unread(), "c");
}

TEST(Keyboard, WaitMoreReturnsOnceAKeyIsQueuedAndFalseAtTheEnd) {
  ScriptTerminal term("", true);
  term.Later("x").Later("y");
  std::unique_ptr<KeySource> source = term.MakeKeySource();
  Keyboard keyboard(*source);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Size(), 1u);
  EXPECT_EQ(term.Unread(), "y") << "one wait, one arrival";
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Size(), 2u);
  // The end gives false although two keys are still queued, so a caller has to empty the queue
  // before it treats false as the end.
  EXPECT_FALSE(keyboard.WaitMore(-1));
  EXPECT_TRUE(keyboard.AtEnd());
  EXPECT_EQ(keyboard.Size(), 2u);
}

// WaitMore gives true with an empty queue here, so a caller must look at the queue again. The
// break isn't consumed by the wait: TakeBreak still finds it.
TEST(Keyboard, ASignalEndsTheWaitWithNothingNew) {
  ScriptTerminal term("", true);
  term.BreakLater().Later("x");
  std::unique_ptr<KeySource> source = term.MakeKeySource();
  Keyboard keyboard(*source);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_TRUE(term.TakeBreak());
}

TEST(Keyboard, WaitsForTheRestOfASequenceButNotForTheNextKey) {
  ScriptTerminal term("\x1b", true);
  term.Soon("[1;5D").Later("\x1b").Later("[D");
  std::unique_ptr<KeySource> source = term.MakeKeySource();
  Keyboard keyboard(*source);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  ASSERT_EQ(keyboard.Size(), 1u);
  EXPECT_EQ(keyboard.Pop(), (KeyPress{Key::CtrlLeft, 0}));
  // An Esc and, a keystroke later, "[D": Esc, then two typed characters.
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Pop(), (KeyPress{Key::Esc, 0}));
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Pop(), Ch('['));
  EXPECT_EQ(keyboard.Pop(), Ch('D'));
}

TEST(Keyboard, TheEndOfInputSettlesAPartialSequence) {
  ScriptTerminal term("a\x1b");
  std::unique_ptr<KeySource> source = term.MakeKeySource();
  Keyboard keyboard(*source);
  keyboard.Poll();
  // Input that isn't a terminal is polled right to its end, and there the Esc can have no
  // continuation, so it becomes a key without a timed wait.
  EXPECT_TRUE(keyboard.AtEnd());
  ASSERT_EQ(keyboard.Size(), 2u);
  keyboard.Pop();
  EXPECT_EQ(keyboard.Pop(), (KeyPress{Key::Esc, 0}));
}

TEST(Keyboard, ClearDropsQueueTypeAheadAndPartialSequence) {
  ScriptTerminal term("ab\x1b[", true);
  term.Later("D");
  std::unique_ptr<KeySource> source = term.MakeKeySource();
  Keyboard keyboard(*source);
  keyboard.Poll();
  keyboard.Clear();
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_EQ(term.Discards(), 1);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  // Had the decoder kept "ESC [" from before the Clear, this D would have completed it to Left.
  EXPECT_EQ(keyboard.Pop(), Ch('D'));
}

}  // namespace
}  // namespace zelkora
