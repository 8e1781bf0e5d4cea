// Short spellings of the keys the tests expect: K(Key::Home), Ch('a'), Fn(1).
#ifndef ZELKORA_SUPPORT_KEY_PRESSES_H_
#define ZELKORA_SUPPORT_KEY_PRESSES_H_

#include <cstdint>

#include "cells/keys.h"

namespace zelkora {

inline KeyPress K(Key key, int code = 0) {
  return {key, static_cast<std::uint8_t>(code)};
}
// A character of that code page 437 code.
inline KeyPress Ch(int code) {
  return K(Key::Char, code);
}
// Function key F<n>.
inline KeyPress Fn(int n) {
  return K(Key::Function, n);
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_KEY_PRESSES_H_
