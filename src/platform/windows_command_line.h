// The Windows command line split into words, apart from the process, so that the quoting
// rules can be tried on literal lines. Windows only.
#ifndef ZELKORA_PLATFORM_WINDOWS_COMMAND_LINE_H_
#define ZELKORA_PLATFORM_WINDOWS_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

namespace zelkora {

// The words after the program's name, split by CommandLineToArgvW, as UTF-8 (a lone
// surrogate becomes U+FFFD). A path holds no double quote: one in a word is what
// CommandLineToArgvW made of a backslash before a quote (cmd's "C:\MY HUB\"), and becomes
// that backslash again. Nothing when the system has no memory to split it.
std::optional<std::vector<std::string>> SplitCommandLine(const std::u16string& line);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_WINDOWS_COMMAND_LINE_H_
