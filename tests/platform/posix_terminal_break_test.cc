// A Ctrl-C that comes before the screens begin is a break like a later one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "console/terminal.h"
#include "platform/backends.h"

namespace zelkora {
namespace {

TEST(PosixTerminalBreakTest, AnInterruptBeforeTheTakeoverIsABreak) {
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGINT, SIG_DFL);
    auto terminal = MakeTerminal();
    ::kill(::getpid(), SIGINT);
    std::_Exit(terminal->TakeBreak() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zelkora
