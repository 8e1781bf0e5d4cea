// Placeholder until the renderer lands.
#include "console/renderer.h"

namespace zelkora {
std::string RenderChanges(const TextScreen&, RenderState&, Charset, int) { return {}; }
}  // namespace zelkora
