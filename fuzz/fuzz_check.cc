/*
 * Prints a broken invariant with its length passed explicitly, since a string_view need not end in
 * a null, then aborts.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace zelkora {

void FuzzCheck(bool ok, std::string_view what, const char* file, int line) {
  if (ok) return;
  std::fprintf(stderr, "\ninvariant broken at %s:%d: %.*s\n", file, line,
               static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace zelkora
