/*
 * Supplies the default byte pair out of line, since make_unique needs classes that terminal.h only
 * forward-declares.
 */
#include "console/terminal.h"

#include "console/byte_display.h"
#include "console/byte_keys.h"

namespace zelkora {

std::unique_ptr<Display> Terminal::MakeDisplay() {
  return std::make_unique<ByteDisplay>(*this);
}

std::unique_ptr<KeySource> Terminal::MakeKeySource() {
  return std::make_unique<ByteKeys>(*this);
}

}  // namespace zelkora
