// The POSIX terminal's size: the window's, or LINES and COLUMNS where the device reports
// none (a serial line, telnet before the size is negotiated), or else 25 x 80. Each case
// runs in a child whose standard input and output are a pseudo-terminal of that size, so
// the test's own terminal plays no part.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/terminal.h"
#include "platform/backends.h"

namespace zelkora {
namespace {

struct SizeCase {
  const char* name;
  unsigned short window_rows, window_columns;  // 0 x 0: the device reports no size
  const char* lines;                           // nullptr: unset
  const char* columns;
  TerminalSize expected;
};

TerminalSize SizeInChild(const SizeCase& c) {
  int answer[2];
  if (pipe(answer) != 0) return {-1, -1};
  const pid_t child = fork();
  if (child == 0) {
    int master = -1;
    int slave = -1;
    winsize window{};
    window.ws_row = c.window_rows;
    window.ws_col = c.window_columns;
    if (openpty(&master, &slave, nullptr, nullptr, &window) != 0) std::_Exit(2);
    dup2(slave, 0);
    dup2(slave, 1);
    setenv("TERM", "xterm", 1);
    c.lines ? setenv("LINES", c.lines, 1) : unsetenv("LINES");
    c.columns ? setenv("COLUMNS", c.columns, 1) : unsetenv("COLUMNS");
    const TerminalSize size = MakeTerminal()->Size();
    const int got[2] = {size.Rows, size.Columns};
    std::_Exit(write(answer[1], got, sizeof got) == sizeof got ? 0 : 3);
  }
  close(answer[1]);
  int got[2] = {-1, -1};
  const bool read_all = read(answer[0], got, sizeof got) == sizeof got;
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
  return {got[0], got[1]};
}

TEST(TerminalSize, LinesAndColumnsStandInOnlyWhereTheDeviceHasNoSize) {
  const SizeCase cases[] = {
      {"the window's size wins", 40, 120, "30", "100", {40, 120}},
      {"no size: LINES and COLUMNS", 0, 0, "30", "100", {30, 100}},
      {"no size: LINES alone", 0, 0, "30", nullptr, {30, 80}},
      {"no size and no variables", 0, 0, nullptr, nullptr, {25, 80}},
      {"no size and no numbers", 0, 0, "many", "-5", {25, 80}},
  };
  for (const SizeCase& c : cases) {
    const TerminalSize size = SizeInChild(c);
    EXPECT_EQ(size.Rows, c.expected.Rows) << c.name;
    EXPECT_EQ(size.Columns, c.expected.Columns) << c.name;
  }
}

}  // namespace
}  // namespace zelkora
