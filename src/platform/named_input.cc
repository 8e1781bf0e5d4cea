/*
 * Gathers a stdio stream into one string in pieces of up to 64 KiB, and only after the loop tells
 * end of file from a failed read.
 */
#include "platform/named_input.h"

#include <cerrno>
#include <cstring>

namespace zelkora {

std::optional<std::string> ReadToEnd(std::FILE* file, std::string& error) {
  if (file == nullptr) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    bytes.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  // Kept before fclose, which may set errno itself.
  const int read_error = errno;
  if (file != stdin) std::fclose(file);
  if (failed) {
    error = std::strerror(read_error);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace zelkora
