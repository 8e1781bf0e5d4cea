// POSIX hands the words over as bytes; they are read as typed keys are.
#include "settings/command_tail.h"

namespace zelkora {

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Charset CommandLineCharset(Charset typed) {
  return typed;
}

}  // namespace zelkora
