// POSIX hands the words over as bytes, which the program takes as they are.
#include <cstdlib>

#include "platform/terminal_environment.h"
#include "settings/command_tail.h"

namespace zelkora {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

WordCharset CommandLineCharset() {
  // As the terminal chooses, without a terminal: TERM plays no part.
  const TerminalChoice choice =
      ChooseTerminal(false, nullptr, std::getenv("ZELKORA_CHARSET"), std::getenv("LC_ALL"),
                     std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (choice.Refusal) return {std::nullopt, choice.Refusal->Message};
  return {choice.Glyphs, {}};
}

std::string CommandLineWords(int argc, char** argv) {
  std::string words;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) words += ' ';
    words += argv[i];
  }
  return words;
}

}  // namespace zelkora
