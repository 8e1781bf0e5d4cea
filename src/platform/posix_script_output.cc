// A script's lines on POSIX: the bytes as they are, in the charset the terminal chose.
#include <cstdio>

#include "console/script_output.h"
#include "platform/backends.h"
#include "platform/named_input.h"
#include "platform/output_errors.h"

namespace zelkora {

ScriptOutput WriteScriptLines(std::string_view lines) {
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  return {FlushStandardOutput(), {}};
}

std::optional<std::string> ReadNamedInput(const std::string& path, std::string& error) {
  return ReadToEnd(path == "-" ? stdin : std::fopen(path.c_str(), "rb"), error);
}

std::string ScriptLinesText(std::string bytes) {
  return bytes;
}

}  // namespace zelkora
