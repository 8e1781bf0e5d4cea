#include "e2e/pty_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>

namespace zelkora {

bool OpenPty(int rows, int columns, int& master, int& slave) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  return true;
}

std::optional<PtyProcess> LaunchOnPty(int master, int slave, const PtyLaunch& launch,
                                      int timeout_ms) {
  // Everything the children need is made before fork.
  std::vector<std::string> words = launch.Argv;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texts = launch.Environment;
  std::vector<char*> envp;
  for (auto& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  const std::string& stdin_path = launch.StdinPath;
  const std::string& stdout_path = launch.StdoutPath;
  const std::string& stderr_path = launch.StderrPath;
  const bool use_stdin = !stdin_path.empty();
  const bool use_stdout = !stdout_path.empty();
  const bool use_stderr = !stderr_path.empty();
  const bool closed_pipe = launch.StdoutToClosedPipe;
  const bool session_leader = launch.SessionLeader;
  const std::string& dir = launch.Directory;

  PtyProcess process;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;

  process.Leader = fork();
  if (process.Leader < 0) return std::nullopt;
  if (process.Leader == 0) {
    // The session leader: a tiny job-control shell. The program runs in a process group of
    // its own below it, so that the group is not orphaned and a stop signal really stops
    // it, as under an interactive shell.
    close(report[0]);
    int tty_fd = -1;
    if (slave < 0) {
      if (setsid() < 0) _exit(126);  // a session without a terminal
    } else {
      // This process does not exec: the parent's copy of the master must not stay open
      // here, or closing it in the parent would not hang the terminal up.
      close(master);
      int tty = dup(slave);
      close(slave);
      if (login_tty(tty) != 0) _exit(126);
      // The terminal stays reachable whatever 0, 1 and 2 become; the program does not get it.
      tty_fd = fcntl(0, F_DUPFD_CLOEXEC, 3);
    }
    if (use_stdin) {
      int in = open(stdin_path.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(126);
      close(in);
    }
    if (use_stdout) {
      int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, 1) < 0) _exit(126);
      close(out);
    }
    if (closed_pipe) {
      int ends[2];
      if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) _exit(126);
      close(ends[0]);
      close(ends[1]);
    }
    if (use_stderr) {
      int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || dup2(err, 2) < 0) _exit(126);
      close(err);
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (session_leader || tty_fd < 0) {
      // No shell in between: the program is the leader and its own pid is reported.
      pid_t self = getpid();
      ssize_t sent = write(report[1], &self, sizeof self);
      (void)sent;
      close(report[1]);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }

    pid_t program = fork();
    if (program < 0) _exit(126);
    if (program == 0) {
      close(report[1]);
      sigset_t ttou;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      sigprocmask(SIG_BLOCK, &ttou, nullptr);
      setpgid(0, 0);
      tcsetpgrp(tty_fd, getpid());  // the terminal whatever 0, 1 and 2 are
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    setpgid(program, program);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU})
      signal(sig, SIG_IGN);
    ssize_t sent = write(report[1], &program, sizeof program);
    (void)sent;
    close(report[1]);
    int status = 0;
    while (waitpid(program, &status, 0) < 0) {
      if (errno != EINTR) _exit(126);
    }
    if (WIFSIGNALED(status)) {
      int sig = WTERMSIG(status);
      signal(sig, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      sigprocmask(SIG_UNBLOCK, &one, nullptr);
      kill(getpid(), sig);
      _exit(128 + sig);
    }
    _exit(WEXITSTATUS(status));
  }

  close(report[1]);
  pollfd wait_pid{report[0], POLLIN, 0};
  if (poll(&wait_pid, 1, timeout_ms) == 1 &&
      read(report[0], &process.Program, sizeof process.Program) == sizeof process.Program) {
    close(report[0]);
    return process;
  }
  close(report[0]);
  kill(process.Leader, SIGKILL);
  waitpid(process.Leader, nullptr, 0);
  return std::nullopt;
}

}  // namespace zelkora
