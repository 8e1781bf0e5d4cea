// A script's lines on POSIX: the bytes as they are, in the charset the terminal chose.
#include <cstdio>

#include "console/script_output.h"
#include "platform/backends.h"
#include "platform/output_errors.h"

namespace zelkora {

ScriptOutput WriteScriptLines(std::string_view lines) {
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  return {FlushStandardOutput(), {}};
}

}  // namespace zelkora
