// POSIX hands the words over as bytes; they are read as typed keys are.
#include <cstdlib>

#include "platform/backends.h"
#include "platform/terminal_environment.h"
#include "settings/command_tail.h"

namespace zelkora {

GivenWords CommandLineWords(int argc, char** argv) {
  return {ArgvWords(argc, argv), {}};
}

Charset CommandLineCharset(Charset typed) {
  return typed;
}

TypedCharset TypedCharsetWithoutTerminal() {
  // As the terminal chooses, for output that is no terminal: TERM plays no part.
  const TerminalChoice choice =
      ChooseTerminal(false, nullptr, std::getenv("ZELKORA_CHARSET"), std::getenv("LC_ALL"),
                     std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (choice.Refusal) return {std::nullopt, choice.Refusal->Message};
  return {choice.Glyphs, {}};
}

}  // namespace zelkora
