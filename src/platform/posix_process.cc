#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/backends.h"
#include "platform/posix_ending_signals.h"

namespace zelkora {
namespace {

class PosixProcess : public Process {
 public:
  // A write past `ulimit -f` then fails with EFBIG, which the save reports, instead of
  // ending the program with the file half written.
  PosixProcess() { ::signal(SIGXFSZ, SIG_IGN); }

  unsigned EffectiveUser() override { return static_cast<unsigned>(::geteuid()); }

  int Random(std::uint64_t& number) override {
    unsigned char bytes[sizeof number];
    for (std::size_t have = 0; have < sizeof bytes;) {
      const ssize_t got = ::getrandom(bytes + have, sizeof bytes - have, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno;
      have += static_cast<std::size_t>(got);
    }
    std::memcpy(&number, bytes, sizeof number);
    return 0;
  }

  void HoldSignals() override {
    if (holds_++ > 0) return;
    sigset_t held;
    sigemptyset(&held);
    ForEachEndingSignal([&](int sig) { sigaddset(&held, sig); });
    ::sigprocmask(SIG_BLOCK, &held, &before_hold_);
  }

  // A signal that came meanwhile is delivered here, before sigprocmask returns: its handler
  // runs, or its default action ends the process (128 + N).
  void ReleaseSignals() override {
    if (holds_ == 0 || --holds_ > 0) return;
    ::sigprocmask(SIG_SETMASK, &before_hold_, nullptr);
  }

 private:
  int holds_ = 0;
  sigset_t before_hold_{};
};

}  // namespace

std::unique_ptr<Process> MakeProcess() {
  return std::make_unique<PosixProcess>();
}

}  // namespace zelkora
