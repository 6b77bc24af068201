/*
 * Refuses chosen allocations to show that code cleans up when memory runs out. The gate counts in
 * static members, so only one AllocationFailure may live at a time.
 */
#include "support/allocation_failure.h"

#include <gtest/gtest.h>

#include "foundation/status.h"

namespace torvi {

AllocationFailure::AllocationFailure(size_t nth) {
  // The counters are set before the gate that reads them. Counting starts at 1, so an nth of 0
  // refuses nothing.
  nth_ = nth;
  count_ = 0;
  AllocatorSetGate([](size_t) { return ++count_ != nth_; });
}

size_t ExpectNoLeakWhenAllocationsFail(const std::function<void()>& work, size_t step, size_t first) {
  IgnoreStatus(TrapFrame::Run(work));  // what is made once, on first use, is no leak
  size_t runs = 0;
  // Ends with the first run too short to reach its nth allocation, and counts that run too. Work
  // with 5 allocations and a step of 2 has numbers 1, 3 and 5 refused, then 7 is not reached: 4
  // runs. The step must not be 0.
  for (bool failed = true; failed; ++runs) {
    const size_t nth = first + runs * step;
    const size_t counted_before = AllocatorGetLiveBytes();
    const size_t uncounted_before = AllocatorGetUncountedBytes();
    {
      const AllocationFailure failure(nth);
      IgnoreStatus(TrapFrame::Run(work));
      failed = failure.HasFailed();
    }
    EXPECT_LE(AllocatorGetLiveBytes(), counted_before) << "leaked with allocation " << nth << " refused";
    EXPECT_LE(AllocatorGetUncountedBytes(), uncounted_before)
        << "leaked uncounted memory with allocation " << nth << " refused";
  }
  return runs;
}

}  // namespace torvi
