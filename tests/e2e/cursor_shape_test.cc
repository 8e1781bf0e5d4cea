// The cursor's own shape given back at the end: asked for with the first frame, answered
// among the keys (whole, late, split or not at all), and sent back as reported.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "e2e/pty_harness.h"
#include "e2e/terminal_fixture.h"

namespace zelkora {
namespace {

constexpr std::string_view Question = "\x1bP$q q\x1b\\\x1b[c";

// The last DECSCUSR (CSI Ps SP q) in the bytes, empty when there is none.
std::string LastShape(std::string_view bytes) {
  for (std::size_t end = bytes.rfind(" q"); end != std::string_view::npos && end > 0;
       end = bytes.rfind(" q", end - 1)) {
    std::size_t start = end;
    while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') --start;
    if (start >= 2 && bytes.substr(start - 2, 2) == "\x1b[") {
      return std::string(bytes.substr(start - 2, end + 2 - (start - 2)));
    }
    if (end == 0) break;
  }
  return {};
}

class CursorShapeTest : public TerminalTest {
 protected:
  // The shell set a steady underline: libvterm reports 1 both for its own default and after
  // CSI 0 SP q, so only a shape set before tells the restore from the fallback.
  void SetUp() override { h.WriteAsShell("\x1b[4 q"); }

  // The program's own bytes, from its question on.
  std::string ProgramOutput() const {
    const std::string& raw = h.RawOutput();
    const std::size_t at = raw.find(Question);
    return at == std::string::npos ? std::string() : raw.substr(at);
  }

  // Keeps the terminal's answers instead of sending them.
  void HoldAnswers() {
    h.SetAnswers([this](std::string_view answer) {
      held_ += answer;
      return std::string();
    });
  }
  bool BothAnswersHeld() {
    return h.WaitUntil(
        [&] { return held_.find("\x1b[?") != std::string::npos && held_.back() == 'c'; });
  }

  std::string held_;
};

TEST_F(CursorShapeTest, TheReportedShapeComesBackAndTheAnswersAreNoKeys) {
  h.Start();
  Run({{"<Y/n> ", "\r"}, {NodeIdQuestion, "12"}});
  ASSERT_TRUE(h.WaitForText(5, 33, "12 ")) << h.ScreenDump();
  EXPECT_EQ(h.Bells(), 0);
  h.Type("\x15@\r");  // Ctrl-U erases the answer; "@" abandons the run
  ASSERT_EQ(h.WaitForExit(), 0);
  const std::string out = ProgramOutput();
  ASSERT_FALSE(out.empty()) << "asked once, with the first frame";
  EXPECT_EQ(out.find(Question, 1), std::string::npos);
  EXPECT_LT(0u, out.find("\x1b[4 q")) << "the question goes before the frame's own shape";
  EXPECT_EQ(LastShape(out), "\x1b[4 q");
  EXPECT_EQ(out.find("\x1b[0 q"), std::string::npos);
  EXPECT_EQ(h.CursorShape(), 2) << "an underline";
  EXPECT_FALSE(h.CursorBlink());
  EXPECT_EQ(h.UnreadInput(), 0);
}

TEST_F(CursorShapeTest, ATerminalThatAnswersOnlyTheAttributesGetsTheFallback) {
  h.SetAnswers(WithoutShapeReport);
  h.Start();
  Run({{"<Y/n> ", "\r"}, {NodeIdQuestion, "@\r"}});
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(LastShape(ProgramOutput()), "\x1b[0 q");
  EXPECT_EQ(h.UnreadInput(), 0);
  ExpectTerminalRestored();
}

TEST_F(CursorShapeTest, AnswersSplitAcrossReadsAndMixedWithKeysAreTakenWhole) {
  HoldAnswers();
  h.Start();
  Run({{"<Y/n> ", "\r"}, {NodeIdQuestion, ""}});
  ASSERT_TRUE(BothAnswersHeld()) << held_;
  const std::size_t attributes = held_.find("\x1b[?");
  const std::string report = held_.substr(0, attributes);
  ASSERT_EQ(report, "\x1bP1$r4 q\x1b\\");
  const std::string rest = held_.substr(attributes);
  // Each piece read on its own: the program waits in poll for the next one.
  std::string pieces[4] = {"1", report.substr(4, 3), report.substr(7), rest.substr(4)};
  pieces[0].append(report, 0, 4);
  pieces[2].append("2").append(rest, 0, 4);
  pieces[3].append("3");
  for (const std::string& piece : pieces) {
    ASSERT_TRUE(h.WaitPolling());
    h.Type(piece);
  }
  ASSERT_TRUE(h.WaitForText(5, 33, "123 ")) << h.ScreenDump();
  EXPECT_TRUE(h.WaitQuiet(150));
  EXPECT_EQ(h.RowText(5).substr(32, 4), "123 ") << "nothing of the answers typed";
  EXPECT_EQ(h.Bells(), 0);
  h.Type("\x15@\r");  // Ctrl-U erases the answer; "@" abandons the run
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(LastShape(ProgramOutput()), "\x1b[4 q");
}

// The answers come only once the run has ended: the end waits for them before it gives the
// shell its modes back, so they are read, not left for the shell.
TEST_F(CursorShapeTest, AnEndBeforeTheAnswersWaitsForThem) {
  HoldAnswers();
  h.Start();
  Run(FirstRun);
  ASSERT_TRUE(BothAnswersHeld()) << held_;
  ASSERT_TRUE(h.WaitUntil([&] { return !h.FindText(Completed).has_value(); })) << h.ScreenDump();
  // The wait itself is ATerminalThatNeverAnswers...'s to prove; here only what it reads.
  ASSERT_TRUE(h.WaitUntil([&] { return !h.Running() || h.WaitPolling(0); }));
  if (!h.Running()) GTEST_SKIP() << "the machine took longer than the end's second to get here";
  h.Type(held_);
  ASSERT_EQ(h.WaitForExit(), 0);
  EXPECT_EQ(LastShape(ProgramOutput()), "\x1b[4 q");
  EXPECT_EQ(h.UnreadInput(), 0) << "an answer left for the shell";
  EXPECT_TRUE(SameTermios(h.TermiosBefore(), h.TermiosNow()));
}

TEST_F(CursorShapeTest, ATerminalThatNeverAnswersHoldsTheEndForASecondAndNoMore) {
  h.SetAnswers([](std::string_view) { return std::string(); });
  h.Start();
  Run({{"<Y/n> ", ""}});
  ASSERT_TRUE(h.WaitPolling());
  const auto typed = std::chrono::steady_clock::now();
  h.Type("n\r");
  ASSERT_EQ(h.WaitForExit(), 0);
  const auto waited = std::chrono::steady_clock::now() - typed;
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  EXPECT_EQ(LastShape(ProgramOutput()), "\x1b[0 q");
  ExpectTerminalRestored();
}

}  // namespace
}  // namespace zelkora
