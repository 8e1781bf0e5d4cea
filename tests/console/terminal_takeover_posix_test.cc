// The ends that unwind nothing, each in a child process: the takeover still gives the
// terminal back, through Abandon, once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/terminal_takeover.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// Says on standard error how it was given back, for the parent to read.
class TellingTerminal : public ScriptTerminal {
 public:
  void Restore() override { std::fputs("restored\n", stderr); }
  void Abandon() override { std::fputs("abandoned\n", stderr); }
};

TEST(TerminalTakeoverDeathTest, ExitAndTerminateAbandonTheTerminalOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TellingTerminal term;
        TerminalTakeover takeover(term);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^abandoned\n$");
  EXPECT_DEATH(
      {
        TellingTerminal term;
        TerminalTakeover takeover(term);
        std::terminate();
      },
      "^abandoned\n$");
  EXPECT_EXIT(
      {
        TellingTerminal term;
        TerminalTakeover takeover(term);
        takeover.End();
        std::exit(4);
      },
      testing::ExitedWithCode(4), "^restored\n$")
      << "after End an exit gives nothing back again";
}

}  // namespace
}  // namespace zelkora
