// POSIX hands the words over as bytes, which the program takes as they are.
#include "settings/command_tail.h"

namespace zelkora {

std::string CommandLineWords(int argc, char** argv) {
  std::string words;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) words += ' ';
    words += argv[i];
  }
  return words;
}

}  // namespace zelkora
