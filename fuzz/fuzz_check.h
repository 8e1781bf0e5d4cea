// The one way a fuzz target reports a broken invariant: the message on stderr, then an
// abort, which libFuzzer records as a crash and saves the input that caused it.
#ifndef ZELKORA_FUZZ_FUZZ_CHECK_H_
#define ZELKORA_FUZZ_FUZZ_CHECK_H_

#include <string_view>

namespace zelkora {

// Aborts with the message and the place of the check unless ok holds.
void FuzzCheck(bool ok, std::string_view what, const char* file = __builtin_FILE(),
               int line = __builtin_LINE());

}  // namespace zelkora

#endif  // ZELKORA_FUZZ_FUZZ_CHECK_H_
