// The POSIX process: which signals a save holds, and what is left of them afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/backends.h"
#include "platform/posix_ending_signals.h"

namespace zelkora {
namespace {

TEST(PosixProcessTest, EverySignalThatEndsOrStopsTheProgramWaitsForTheRelease) {
  ForEachEndingSignal([](int sig) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);  // a group of its own, where a stop is not dropped as in an orphaned one
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::signal(sig, SIG_DFL);
      auto process = MakeProcess();
      process->HoldSignals();
      process->HoldSignals();  // pairs nest
      ::kill(::getpid(), sig);
      process->ReleaseSignals();
      if (::write(pipe_ends[1], "h", 1) != 1) std::_Exit(3);  // still here: held
      process->ReleaseSignals();
      std::_Exit(0);
    }
    ::close(pipe_ends[1]);
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    char held = 0;
    EXPECT_EQ(::read(pipe_ends[0], &held, 1), 1) << strsignal(sig) << ": held";
    ::close(pipe_ends[0]);
    if (sig == SIGTSTP) {
      EXPECT_TRUE(WIFSTOPPED(status)) << status;
      ::kill(child, SIGCONT);
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
          << strsignal(sig) << ": its default action at the release, " << status;
    }
  });
}

TEST(PosixProcessTest, TheFileSizeSignalIsIgnoredAndTheNumbersDiffer) {
  auto process = MakeProcess();
  struct sigaction action {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  ASSERT_EQ(process->Random(first), 0);
  ASSERT_EQ(process->Random(second), 0);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace zelkora
