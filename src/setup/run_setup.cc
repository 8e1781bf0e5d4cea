// Placeholder until the driver lands.
#include "setup/run_setup.h"

#include "console/program_end.h"

namespace zelkora {
void RunSetup(std::string_view, Console& console, FileSystem&) { EndProgram(console); }
}  // namespace zelkora
