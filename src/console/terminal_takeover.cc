/*
 * Restores the terminal at scope end, or through a shared pointer when std::exit or std::terminate
 * skips the destructor.
 */
#include "console/terminal_takeover.h"

#include <cstdlib>
#include <exception>

namespace zelkora {

namespace {

// The takeover in force, for the ends that unwind nothing: std::exit and std::terminate.
Terminal* active = nullptr;

void AbandonActive() {
  if (active == nullptr) return;
  Terminal* terminal = active;
  // Cleared first, so that a terminate during Abandon does not enter it again.
  active = nullptr;
  terminal->Abandon();
}

}  // namespace

TerminalTakeover::TerminalTakeover(Terminal& terminal) : terminal_(terminal) {
  static const bool exit_paths = [] {
    std::atexit(AbandonActive);
    std::set_terminate([] {
      AbandonActive();
      std::abort();
    });
    return true;
  }();
  (void)exit_paths;
  // Set before Start, so that an exit partway through Start still abandons the terminal.
  active = &terminal_;
  terminal_.Start();
}

TerminalTakeover::~TerminalTakeover() {
  End();
}

void TerminalTakeover::End() {
  if (ended_) return;
  ended_ = true;
  if (active == &terminal_) active = nullptr;
  terminal_.Restore();
}

}  // namespace zelkora
