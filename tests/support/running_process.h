// The process the tests run in, for loads and saves on real files: its signals are really
// held. One for the whole test program, as the process is.
#ifndef ZELKORA_SUPPORT_RUNNING_PROCESS_H_
#define ZELKORA_SUPPORT_RUNNING_PROCESS_H_

#include <memory>

#include "platform/backends.h"

namespace zelkora {

inline Process& RunningProcess() {
  static const std::unique_ptr<Process> process = MakeProcess();
  return *process;
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_RUNNING_PROCESS_H_
