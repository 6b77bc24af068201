#include "embedding/module_table.h"

#include <gtest/gtest.h>

#include "support/allocation_failure.h"
#include "support/temporary_device.h"

namespace torvi {
namespace {

void StartAndStop() {
  const Status status = StartEngine();
  const UnlimitedAllocationScope unlimited;
  EXPECT_EQ(EngineGlobals::TryGet() != nullptr, IsOk(status));
  StopEngine();
}

// The time grows with the square of the allocations, so they are sampled unless TORVI_EXHAUSTIVE is set.
TEST(ModuleTable, StartUpLeaksNothingWhereverMemoryRunsOut) {
  constexpr size_t kSampledRuns = 150;
  const TemporaryDevice device;
  size_t allocations = 0;
  {
    const AllocationFailure counter(AllocationFailure::kNever);
    ASSERT_EQ(StartEngine(), STATUS_OK);
    allocations = counter.AllocationCount();
  }
  StopEngine();
  ExpectNoLeakWhenAllocationsFail(StartAndStop, std::getenv("TORVI_EXHAUSTIVE") ? 1 : allocations / kSampledRuns + 1);
}

}  // namespace
}  // namespace torvi
