// The signals that end or stop the program when they come from outside: each whose default
// action does so, but the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS), which only the program itself raises, and SIGKILL and SIGSTOP, which nothing
// can hold. A save holds all of them; the terminal restores itself before each takes effect.
#ifndef ZELKORA_PLATFORM_POSIX_ENDING_SIGNALS_H_
#define ZELKORA_PLATFORM_POSIX_ENDING_SIGNALS_H_

#include <signal.h>

namespace zelkora {

inline constexpr int NamedEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGTSTP,   SIGUSR1,
    SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Calls `take` with each of them, the real-time signals (whose number is known only at run
// time) last.
template <typename Take>
void ForEachEndingSignal(Take take) {
  for (int sig : NamedEndingSignals) take(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take(sig);
}

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_POSIX_ENDING_SIGNALS_H_
