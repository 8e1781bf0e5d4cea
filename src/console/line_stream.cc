/*
 * Defines the default UseLines where LineStream is complete, as unique_ptr's deleter needs.
 */
#include "console/line_stream.h"

#include <memory>

namespace zelkora {

std::unique_ptr<LineStream> Terminal::UseLines() {
  return nullptr;
}

}  // namespace zelkora
