// Placeholder until line input lands.
#include "console/line_input.h"

namespace zelkora {
std::string LineInput(Console&) { return {}; }
}  // namespace zelkora
