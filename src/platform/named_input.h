// Reading a file a script names to its end, for both backends: each opens it its own way
// (a UTF-16 name on Windows) and hands the stream over.
#ifndef ZELKORA_PLATFORM_NAMED_INPUT_H_
#define ZELKORA_PLATFORM_NAMED_INPUT_H_

#include <cstdio>
#include <optional>
#include <string>

namespace zelkora {

// The bytes of `file` (standard input when it is stdin, which stays open; any other is
// closed), or nothing and the system's reason in `error`. nullptr: the open failed, errno
// says why.
std::optional<std::string> ReadToEnd(std::FILE* file, std::string& error);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_NAMED_INPUT_H_
