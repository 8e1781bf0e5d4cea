// What the save needs of the running process beside its files: whom it runs as, unguessable
// numbers for the names of its temporary files, and the signals that must wait while a save
// changes the disk. Every call returns at once and never throws.
#ifndef ZELKORA_SETTINGS_PROCESS_H_
#define ZELKORA_SETTINGS_PROCESS_H_

#include <cstdint>

namespace zelkora {

class Process {
 public:
  virtual ~Process() = default;

  // The effective user id, whom a symbolic link in a shared directory must belong to.
  virtual unsigned EffectiveUser() = 0;
  // A number from the system's random source (getrandom), that no other user can guess;
  // 0 or an errno value.
  virtual int Random(std::uint64_t& number) = 0;

  // From HoldSignals to ReleaseSignals every request from outside to end or stop the
  // program (on POSIX each signal whose default action ends or stops it, but the faults;
  // on Windows the console's close, logoff and shutdown events) waits, and takes effect at
  // ReleaseSignals: a save once begun ends whole. A signal with a handler of its own (the
  // screens' SIGINT) gets it then. Pairs may nest.
  virtual void HoldSignals() = 0;
  virtual void ReleaseSignals() = 0;
};

// Holds the signals for as long as it lives, so that no way out of a save (a failure, an
// exception) leaves them held.
class SignalHold {
 public:
  explicit SignalHold(Process& process) : process_(process) { process_.HoldSignals(); }
  ~SignalHold() { process_.ReleaseSignals(); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  Process& process_;
};

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_PROCESS_H_
