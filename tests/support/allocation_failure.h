#pragma once

#include <cstddef>
#include <functional>

#include "foundation/memory/allocator.h"

namespace torvi {

/// While it lives, the calling thread's allocations are counted and the Nth, counting from 1, is refused.
class AllocationFailure {
 public:
  static constexpr size_t kNever = 0;

  explicit AllocationFailure(size_t nth);
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;
  ~AllocationFailure() { AllocatorSetGate(nullptr); }

  size_t AllocationCount() const { return count_; }
  bool HasFailed() const { return nth_ != kNever && count_ >= nth_; }

 private:
  static inline size_t nth_ = kNever;
  static inline size_t count_ = 0;
};

/// Runs `work` in a trap frame, with its first allocation refused, then its second, and so on through all it makes
/// (or every `step`th, from the `first`), and fails the test if a run leaves memory behind, counted or not. Returns
/// the number of runs.
size_t ExpectNoLeakWhenAllocationsFail(const std::function<void()>& work, size_t step = 1, size_t first = 1);

}  // namespace torvi
