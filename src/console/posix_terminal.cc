// Placeholder until the POSIX terminal lands.
#include "console/terminal.h"

namespace zelkora {
std::unique_ptr<Terminal> MakePosixTerminal() { return nullptr; }
}  // namespace zelkora
