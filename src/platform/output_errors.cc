#include "platform/output_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/exit_status.h"

namespace zelkora {

int StatusAfterOutput(int status, int error) {
  if (error == 0) return status;
  if (error != EPIPE) std::fprintf(stderr, "zelkora: write error: %s\n", std::strerror(error));
  return status == ExitDone ? ExitFailed : status;
}

int FlushStandardOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0) return errno != 0 ? errno : EIO;
  // A write that failed before, when the buffer filled: its errno is gone.
  return std::ferror(stdout) ? EIO : 0;
}

}  // namespace zelkora
