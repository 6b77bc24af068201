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
  EXPECT_TRUE(IsOk(status) || status == STATUS_NO_MEMORY) << static_cast<int>(status);
  StopEngine();
}

// Each shard refuses every kShards-th allocation from its own, so that together they refuse each allocation of the
// start-up once. The time grows with the square of the allocations; shards let the test runner spread it.
constexpr size_t kShards = 8;
class StartUpShard : public testing::TestWithParam<size_t> {};

TEST_P(StartUpShard, LeaksNothingWhereverMemoryRunsOut) {
  const TemporaryDevice device;
  // The first start on a new device makes more, once; the runs below all come after one start.
  ASSERT_EQ(StartEngine(), STATUS_OK);
  StopEngine();
  size_t allocations = 0;
  {
    const AllocationFailure counter(AllocationFailure::kNever);
    ASSERT_EQ(StartEngine(), STATUS_OK);
    allocations = counter.AllocationCount();
  }
  StopEngine();
  const size_t first = GetParam() + 1;
  const size_t runs = ExpectNoLeakWhenAllocationsFail(StartAndStop, kShards, first);
  EXPECT_GE(first + (runs - 1) * kShards, allocations) << "stopped before the start-up's last allocation";
}

INSTANTIATE_TEST_SUITE_P(ModuleTable, StartUpShard, testing::Range<size_t>(0, kShards));

}  // namespace
}  // namespace torvi
