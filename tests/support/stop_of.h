// What a body that may end the run through ErrorStop did: the error number it stopped with,
// or nothing when it completed.
#ifndef ZELKORA_SUPPORT_STOP_OF_H_
#define ZELKORA_SUPPORT_STOP_OF_H_

#include <functional>
#include <optional>

#include "console/program_end.h"

namespace zelkora {

inline std::optional<int> StopOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Failure& failure) {
    return failure.Number;
  }
  return std::nullopt;
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_STOP_OF_H_
