/*
 * Replaces the global allocation functions, with one counter shared between FailAllocation and
 * operator new.
 */
#include "support/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

// Counts down to the allocation that fails; 0: none is armed.
int allocations_to_failure = 0;

}  // namespace

namespace zelkora {

void FailAllocation(int nth) {
  allocations_to_failure = nth;
}

}  // namespace zelkora

void* operator new(std::size_t size) {
  // With nth 3 the counter goes 2, 1, 0 and the third call throws; at 0 it is no longer
  // decremented.
  if (allocations_to_failure > 0 && --allocations_to_failure == 0) throw std::bad_alloc();
  for (;;) {
    // malloc(0) may return null, which would look like a full heap.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
