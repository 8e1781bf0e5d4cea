// Starts the built program on a pseudo-terminal, the way a terminal emulator's shell does,
// or without a terminal, as a script does: the one launcher of the end-to-end tests and of
// bench/.
#ifndef ZELKORA_E2E_PTY_LAUNCH_H_
#define ZELKORA_E2E_PTY_LAUNCH_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zelkora {

struct PtyLaunch {
  std::vector<std::string> Argv;         // Argv[0]: the program's path
  std::vector<std::string> Environment;  // all of it, as NAME=value
  std::string Directory;                 // its current directory; empty: this one
  // A file instead of the terminal, where given (standard output and error are created).
  std::string StdinPath;
  std::string StdoutPath;
  std::string StderrPath;
  bool StdoutToClosedPipe = false;  // a pipe whose reading end is closed: a reader that left
  // The program leads the terminal's session itself, as a tmux pane's command or an ssh -t
  // command does (its process group is orphaned, so the kernel drops stop signals). Else a
  // small job-control shell leads it and runs the program in a process group of its own,
  // as an interactive shell does, and dies of the signal the program died of.
  bool SessionLeader = false;
};

struct PtyProcess {
  pid_t Leader = -1;   // the session's leader: the shell, or the program itself
  pid_t Program = -1;  // the program
};

// A pseudo-terminal of this size, both ends close-on-exec; false when none can be opened.
bool OpenPty(int rows, int columns, int& master, int& slave);
// Starts the program on the terminal whose ends these are; the caller keeps both and
// closes the slave once it no longer writes to it as the shell. Both -1: no terminal at
// all, as a script runs it (the program then leads a session of its own). Nothing when the
// program could not be started within timeout_ms (the leader is then killed).
std::optional<PtyProcess> LaunchOnPty(int master, int slave, const PtyLaunch& launch,
                                      int timeout_ms);

}  // namespace zelkora

#endif  // ZELKORA_E2E_PTY_LAUNCH_H_
