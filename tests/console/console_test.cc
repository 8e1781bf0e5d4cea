#include "console/console.h"

#include <gtest/gtest.h>

#include "support/script_terminal.h"

namespace zelkora {
namespace {

TEST(Console, StartsTheTerminalAndReadsScriptedKeysInOrder) {
  ScriptTerminal term("a\r");
  Console con(term);
  EXPECT_EQ(term.Starts(), 1);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Char, 'a'}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Enter, 0}));
  EXPECT_EQ(con.ReadKey(), std::nullopt);
  EXPECT_EQ(con.ReadKey(), std::nullopt) << "the end of input stays the end";
}

TEST(Console, LoneEscIsTheEscKeyOnlyWhenNoSequenceFollowsInTime) {
  ScriptTerminal term("", true);
  term.Later("\x1b").Later("\r").Later("\x1b").Soon("[D").Later("\x1b");
  Console con(term);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Esc, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Enter, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Left, 0})) << "a sequence split across reads";
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Esc, 0})) << "an Esc right before the end";
  EXPECT_EQ(con.ReadKey(), std::nullopt);
}

TEST(Console, BreakComesBeforeQueuedKeysAndOnlyOnce) {
  ScriptTerminal term("x", true);
  term.BreakNow();
  Console con(term);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Break, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Char, 'x'}));
}

TEST(Console, BreakDuringAWaitWakesReadKey) {
  ScriptTerminal term("", true);
  term.BreakLater().Later("y");
  Console con(term);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Break, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Char, 'y'}));
}

}  // namespace
}  // namespace zelkora
