#include "console/terminal_takeover.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// The takeover, not the console, starts the terminal, and gives it back once whichever
// end comes first.
TEST(TerminalTakeover, StartsOnceAndGivesTheTerminalBackOnce) {
  ScriptTerminal term;
  {
    Console con(term);
    EXPECT_EQ(term.Starts(), 0);
    TerminalTakeover takeover(term);
    EXPECT_EQ(term.Starts(), 1);
    takeover.End();
    EXPECT_EQ(term.Restores(), 1);
    takeover.End();
  }
  EXPECT_EQ(term.Restores(), 1) << "neither a second End nor the destruction restores again";
  try {
    TerminalTakeover unwound(term);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(term.Starts(), 2);
  EXPECT_EQ(term.Restores(), 2) << "an exception's unwinding gives the terminal back";
}

}  // namespace
}  // namespace zelkora
