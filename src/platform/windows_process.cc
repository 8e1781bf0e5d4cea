// The Windows process: the close, logoff and shutdown events wait on an event that a save
// resets while it runs (windows_save_wait.h), and the random source is the system's.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <cerrno>

#include "platform/backends.h"
#include "platform/windows_save_wait.h"

namespace zelkora {
namespace {

// Set while no save runs; a control handler on another thread waits on it.
HANDLE SaveIdleEvent() {
  static const HANDLE idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  return idle;
}

class WindowsProcess : public Process {
 public:
  unsigned EffectiveUser() override { return 0; }

  int Random(std::uint64_t& number) override {
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&number),
                                            sizeof number, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return BCRYPT_SUCCESS(status) ? 0 : EIO;
  }

  void HoldSignals() override {
    if (holds_++ == 0) ResetEvent(SaveIdleEvent());
  }
  void ReleaseSignals() override {
    if (holds_ > 0 && --holds_ == 0) SetEvent(SaveIdleEvent());
  }

 private:
  int holds_ = 0;
};

}  // namespace

bool WaitForSaveEnd(unsigned long milliseconds) {
  return WaitForSingleObject(SaveIdleEvent(), milliseconds) == WAIT_OBJECT_0;
}

std::unique_ptr<Process> MakeProcess() {
  return std::make_unique<WindowsProcess>();
}

}  // namespace zelkora
