// The process's exit statuses, as the manual lists them: one enum for the ends of a run, the
// terminal's refusal, the options and main. A plain enum, since a status is an int to the
// system and a signal's is 128 + N.
#ifndef ZELKORA_CONSOLE_EXIT_STATUS_H_
#define ZELKORA_CONSOLE_EXIT_STATUS_H_

namespace zelkora {

enum ExitStatus : int {
  // Done as asked: a run, however it ended but by an error stop, and an option.
  ExitDone = 0,
  // Not done: no terminal that shows the screens, a write to standard output that failed,
  // or --check's findings.
  ExitFailed = 1,
  // The command line or the environment refused before anything was done.
  ExitUsage = 2,
  // Ended by signal N: 128 + N, as the shell reports the signal raised again.
  ExitSignal = 128,
  // An error stop, after its report.
  ExitErrorStop = 255,
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_EXIT_STATUS_H_
