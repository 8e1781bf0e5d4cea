// A process for tests: a fixed user, numbers from a fixed sequence (or queued by the test),
// and signals that a test raises by hand: one raised while the signals are held waits for
// the last ReleaseSignals; one raised otherwise would end the process at once, which Raise
// says (the test then lets nothing more happen: FaultyFileSystem::FailFrom).
//   MemoryProcess process;  process.QueueRandom({1, 2});  process.Raise(SIGTERM);
#ifndef ZELKORA_SUPPORT_MEMORY_PROCESS_H_
#define ZELKORA_SUPPORT_MEMORY_PROCESS_H_

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "settings/process.h"

namespace zelkora {

class MemoryProcess : public Process {
 public:
  unsigned EffectiveUser() override { return user_; }
  void SetEffectiveUser(unsigned user) { user_ = user; }

  int Random(std::uint64_t& number) override {
    if (!queued_.empty()) {
      number = queued_.front();
      queued_.pop_front();
    } else {
      number = sequence_();
    }
    return 0;
  }
  // The next numbers Random gives, before those of its own sequence.
  void QueueRandom(const std::vector<std::uint64_t>& numbers) {
    queued_.insert(queued_.end(), numbers.begin(), numbers.end());
  }

  void HoldSignals() override { ++holds_; }
  // The signals raised meanwhile take effect at the last release: recorded, not thrown
  // (a destructor releases them).
  void ReleaseSignals() override {
    if (holds_ == 0 || --holds_ > 0) return;
    delivered_.insert(delivered_.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  // True when the signal takes effect at once (nothing holds it).
  bool Raise(int sig) {
    if (holds_ == 0) return true;
    pending_.push_back(sig);
    return false;
  }
  bool Holding() const { return holds_ > 0; }
  // The signals that waited for a release, in the order raised.
  const std::vector<int>& DeliveredAtRelease() const { return delivered_; }

 private:
  unsigned user_ = 0;
  std::mt19937_64 sequence_{25};
  std::deque<std::uint64_t> queued_;
  int holds_ = 0;
  std::vector<int> pending_;
  std::vector<int> delivered_;
};

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_MEMORY_PROCESS_H_
