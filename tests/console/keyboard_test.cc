#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "support/script_terminal.h"

namespace zelkora {
namespace {

KeyPress Ch(char c) {
  return {Key::Char, static_cast<std::uint8_t>(c)};
}

TEST(Keyboard, PollTakesWhatIsThereWithoutWaitingForLaterKeys) {
  ScriptTerminal term("ab", true);
  term.Later("c");
  Keyboard keyboard(term);
  keyboard.Poll();
  ASSERT_EQ(keyboard.Size(), 2u);
  EXPECT_EQ(keyboard.Pop(), Ch('a'));
  EXPECT_FALSE(keyboard.AtEnd());
  EXPECT_EQ(term.Unread(), "c");
}

TEST(Keyboard, WaitMoreReturnsOnceAKeyIsQueuedAndFalseAtTheEnd) {
  ScriptTerminal term("", true);
  term.Later("x").Later("y");
  Keyboard keyboard(term);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Size(), 1u);
  EXPECT_EQ(term.Unread(), "y") << "one wait, one arrival";
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Size(), 2u);
  EXPECT_FALSE(keyboard.WaitMore(-1));
  EXPECT_TRUE(keyboard.AtEnd());
  EXPECT_EQ(keyboard.Size(), 2u);
}

TEST(Keyboard, ASignalEndsTheWaitWithNothingNew) {
  ScriptTerminal term("", true);
  term.BreakLater().Later("x");
  Keyboard keyboard(term);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_TRUE(term.TakeBreak());
}

TEST(Keyboard, WaitsForTheRestOfASequenceButNotForTheNextKey) {
  ScriptTerminal term("\x1b", true);
  term.Soon("[1;5D").Later("\x1b").Later("[D");
  Keyboard keyboard(term);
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
  Keyboard keyboard(term);
  keyboard.Poll();
  EXPECT_TRUE(keyboard.AtEnd());
  ASSERT_EQ(keyboard.Size(), 2u);
  keyboard.Pop();
  EXPECT_EQ(keyboard.Pop(), (KeyPress{Key::Esc, 0}));
}

TEST(Keyboard, ClearDropsQueueTypeAheadAndPartialSequence) {
  ScriptTerminal term("ab\x1b[", true);
  term.Later("D");
  Keyboard keyboard(term);
  keyboard.Poll();
  keyboard.Clear();
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_EQ(term.Discards(), 1);
  EXPECT_TRUE(keyboard.WaitMore(-1));
  EXPECT_EQ(keyboard.Pop(), Ch('D'));
}

}  // namespace
}  // namespace zelkora
