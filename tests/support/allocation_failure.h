// One allocation of the test binary made to fail with std::bad_alloc, as from a full heap,
// in process: a memory limit would stop the sanitizers' own allocations first. The binary's
// global operator new and delete are replaced; unarmed they only call malloc and free.
#ifndef ZELKORA_SUPPORT_ALLOCATION_FAILURE_H_
#define ZELKORA_SUPPORT_ALLOCATION_FAILURE_H_

namespace zelkora {

// The `nth` call of operator new from now (1: the next one) throws std::bad_alloc; the calls
// after it succeed again.
void FailAllocation(int nth = 1);

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_ALLOCATION_FAILURE_H_
