/*
 * Checks the allocator, the memory manager above it, the start-up of engine modules and the limits
 * read from the registry. The limits and the count of live bytes belong to the whole process, so a
 * test that sets a limit lifts it before it ends. The manager tests record conditions or shrink
 * the room left, then move a fake clock, which makes the manager act and call back into the
 * fixture.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <random>
#include <thread>

#include "foundation/core/status_condition.h"
#include "foundation/memory/memory_manager.h"
#include "platform/registry/registry.h"
#include "support/allocation_failure.h"
#include "support/foundation_test.h"

namespace torvi {
namespace {

/// Leaves `room` bytes under the allocation limit while it lives.
struct Headroom {
  explicit Headroom(size_t room) { AllocatorSetLimit(AllocatorGetLiveBytes() + room); }
  // Lifts the limit altogether instead of restoring an earlier one, so two of these must not be
  // nested.
  ~Headroom() { AllocatorSetLimit(kUnlimitedMemory); }
};

TEST(Allocator, RefusesOnlyLimitedRequests) {
  void* block = AllocatorMalloc(100);
  std::memset(block, 7, 100);
  const size_t live = AllocatorGetLiveBytes();
  {
    const Headroom headroom(1000);
    // The block needs 4,900 bytes more and has room for 1,000. A refusal leaves the old block
    // valid: it is grown again further down, and its last byte is checked there.
    EXPECT_EQ(AllocatorRealloc(block, 5000), nullptr);
    EXPECT_EQ(TrapFrame::Run([] { return std::string(5000, 'x').empty() ? STATUS_ERROR : STATUS_OK; }),
              STATUS_NO_MEMORY);
    void* unlimited = AllocatorMallocUnlimited(5000);
    EXPECT_NE(unlimited, nullptr);
    // Unlimited blocks stay out of the live count, so freeing one must not lower it either.
    EXPECT_EQ(AllocatorGetLiveBytes(), live);
    AllocatorFree(unlimited);
    EXPECT_EQ(AllocatorGetLiveBytes(), live);
  }
  block = AllocatorRealloc(block, 1 << 20);
  EXPECT_EQ(static_cast<char*>(block)[99], 7);
  AllocatorFree(block);
  // A header or rounding added to this size would wrap round to a small number, so the request has
  // to fail outright.
  EXPECT_EQ(AllocatorMalloc(SIZE_MAX - 4), nullptr);

  AllocatorSetHeapLimit(1);
  block = AllocatorMalloc(64 << 20);
  AllocatorSetHeapLimit(kUnlimitedMemory);
  EXPECT_EQ(block, nullptr);
}

TEST(Allocator, GrowsABlockNearTheLimitByWhatItGrows) {
  auto* block = static_cast<char*>(AllocatorMalloc(600'000));
  block[599'999] = 7;
  {
    // Room for 200,000 more bytes: the old block and its larger copy would need 600,000 more at once.
    const Headroom headroom(200'000);
    block = static_cast<char*>(AllocatorRealloc(block, 700'000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[599'999], 7);
    // The first step took 100,000 of the 200,000 bytes of room. This one asks for 200,000 more,
    // and its refusal leaves the block to be freed below.
    EXPECT_EQ(AllocatorRealloc(block, 900'000), nullptr) << "growing past the limit is still refused";
  }
  AllocatorFree(block);
}

// A large block changes its mapping as it grows and shrinks, so its content is never copied beside it, and the
// system never holds the old block and the new one at once.
TEST(Allocator, GrowsALargeBlockWithoutHoldingItTwice) {
  constexpr size_t kStart = 48 << 20;
  auto* block = static_cast<char*>(AllocatorMalloc(kStart));
  ASSERT_NE(block, nullptr);
  std::memset(block, 3, kStart);
  const size_t before = AllocatorGetStatistics().highest_total_bytes;
  const size_t live = AllocatorGetLiveBytes();
  // Eight steps, from 48 MB to 90 MB. The first keeps the size, so the block ends 42 MB larger,
  // the seven eighths of the start checked below.
  for (size_t size = kStart; size < 2 * kStart; size += kStart / 8) {
    block = static_cast<char*>(AllocatorRealloc(block, size));
    ASSERT_NE(block, nullptr);
  }
  EXPECT_EQ(block[kStart - 1], 3);
  // Growth in place adds about 42 MB to the peak, below the 49 MB allowed. Holding both blocks in
  // the last step would take 84 + 90 MB.
  EXPECT_LT(AllocatorGetStatistics().highest_total_bytes, before + kStart + (1 << 20));
  EXPECT_NEAR(static_cast<double>(AllocatorGetLiveBytes() - live), 7.0 * kStart / 8, 1 << 20);
  block = static_cast<char*>(AllocatorRealloc(block, 1 << 20));
  EXPECT_EQ(block[(1 << 20) - 1], 3);
  EXPECT_LT(AllocatorGetLiveBytes(), live - kStart + (2 << 20)) << "a shrunk block counts its new size";
  AllocatorFree(block);
}

// Freeing a large stretch while the free top of the arena is large gives its pages back at once.
TEST(Allocator, FreeingALargeBlockGivesATopOfAQuarterMegabyteBack) {
  AllocatorTrim();
  const size_t arena = AllocatorGetStatistics().arena_bytes;
  void* lower = AllocatorMalloc(200'000);
  void* upper = AllocatorMalloc(200'000);
  ASSERT_TRUE(lower && upper);
  // Neither block reaches a quarter of a megabyte alone. Freed first, the lower one waits beneath
  // the upper; freeing that joins both to a free top of about 400,000 bytes.
  AllocatorFree(lower);
  AllocatorFree(upper);
  EXPECT_LE(AllocatorGetStatistics().arena_bytes, arena + 0x4000);
}

// Swaps blocks in and out of slots shared between threads. The exchange hands a block to exactly
// one thread, which may then check and free it.
void Churn(unsigned seed, std::span<std::atomic<uint8_t*>> slots) {
  std::mt19937 random(seed);
  for (int i = 0; i < 50'000; ++i) {
    const size_t size = 1 + random() % (size_t{1} << random() % (i % 200 ? 12 : 20));
    auto* block = static_cast<uint8_t*>(i % 7 ? AllocatorMalloc(size) : AllocatorMallocUnlimited(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, i, AllocatorUsableSize(block));
    uint8_t* old = slots[random() % slots.size()].exchange(block);
    // Comparing the block with itself shifted by one byte proves that its bytes are all equal,
    // whatever value filled it.
    ASSERT_TRUE(!old || std::memcmp(old, old + 1, AllocatorUsableSize(old) - 1) == 0) << "blocks overlap";
    AllocatorFree(old);
  }
}

TEST(Allocator, KeepsBlocksApartAcrossThreadsAndGivesAllBack) {
  std::vector<std::atomic<uint8_t*>> slots(4000);
  AllocatorTrim();
  const size_t live = AllocatorGetLiveBytes();
  const size_t arena = AllocatorGetStatistics().arena_bytes;
  {
    const std::jthread threads[] = {std::jthread(Churn, 1, std::span(slots)), std::jthread(Churn, 2, std::span(slots)),
                                    std::jthread(Churn, 3, std::span(slots))};
  }
  for (auto& slot : slots) AllocatorFree(slot);
  AllocatorTrim();
  EXPECT_EQ(AllocatorGetLiveBytes(), live);
  EXPECT_LE(AllocatorGetStatistics().arena_bytes, arena + 0x4000);
}

struct CacheModule : EngineModule {
  bool FreeCachedData(bool) override { return ++data_freed; }
  void FreeCacheFiles() override { ++files_freed; }
  static inline int data_freed;
  static inline int files_freed;
};

class MemoryManagerTest : public testing::Test, public EngineListener {
 protected:
  MemoryManagerTest() {
    CacheModule::data_freed = CacheModule::files_freed = 0;
    globals_.InitModules(std::array<ModuleFactory, 2>{MakeModule<CacheModule>, MakeModule<LowMemoryWarningModule>});
    globals_.SetListener(this);
  }
  void ReportStatusToUi(Status status) override { reports_.push_back(status); }
  void OnLowMemory() override { ++warnings_; }

  // Declared before the globals, so it exists before them and outlives them.
  FakeClock clock_;
  EngineGlobals globals_;
  std::vector<Status> reports_;
  int warnings_ = 0;
};

TEST_F(MemoryManagerTest, FreesInStages) {
  clock_.Advance(1000);
  EXPECT_EQ(CacheModule::data_freed, 0);
  // The counts add up over both rounds: with 300,000 bytes left only the data is freed, with
  // 150,000 the data again and the files too.
  for (const auto& [room, freed] : {std::pair(300'000, std::pair(1, 0)), std::pair(150'000, std::pair(2, 1))}) {
    const Headroom headroom(room);
    clock_.Advance(1000);
    EXPECT_EQ(std::pair(CacheModule::data_freed, CacheModule::files_freed), freed);
  }
  const size_t without_reserve = AllocatorGetLiveBytes();
  clock_.Advance(1000);
  EXPECT_GE(AllocatorGetLiveBytes(), without_reserve + 0x10000);
}

TEST_F(MemoryManagerTest, ThrottlesAllButHardNotices) {
  for (const Status status : {STATUS_SOFT_NO_MEMORY, STATUS_SOFT_NO_MEMORY, STATUS_DISK_FULL, STATUS_DISK_FULL,
                              STATUS_ERROR, STATUS_NO_MEMORY}) {
    RecordStatusCondition(status);
    clock_.Advance(1);
  }
  // The first soft notice is reported as STATUS_NO_MEMORY and the second held back. Disk full has
  // its own wait, STATUS_ERROR is not reported, and the hard notice passes although memory was
  // reported moments before.
  EXPECT_THAT(reports_, testing::ElementsAre(STATUS_NO_MEMORY, STATUS_DISK_FULL, STATUS_NO_MEMORY));
  EXPECT_EQ(CacheModule::data_freed, 1);

  // The wait is counted in whole seconds of the wall clock: from late in one second to the start of the fourth after
  // it is long enough, and a clock set back does not hold notices up.
  reports_.clear();
  clock_.SetWallMs(FakeClock::kStartWallMs + 10'900);
  RecordStatusCondition(STATUS_SOFT_NO_MEMORY);
  clock_.Advance(1);
  clock_.SetWallMs(FakeClock::kStartWallMs + 14'000);
  RecordStatusCondition(STATUS_SOFT_NO_MEMORY);
  clock_.Advance(1);
  clock_.SetWallMs(FakeClock::kStartWallMs);
  RecordStatusCondition(STATUS_SOFT_NO_MEMORY);
  clock_.Advance(1);
  EXPECT_THAT(reports_, testing::ElementsAre(STATUS_NO_MEMORY, STATUS_NO_MEMORY, STATUS_NO_MEMORY));
}

TEST_F(MemoryManagerTest, WarnsEveryTwentySecondsAtMost) {
  const Headroom headroom(450'000);
  clock_.Advance(30'000);
  EXPECT_EQ(warnings_, 1);
  clock_.Advance(5000);
  EXPECT_EQ(warnings_, 2);
}

/// The modules below note here when they start and when they go.
std::string module_log;

template <char kName, bool kFails = false>
struct LoggedModule : EngineModule {
  LoggedModule() {
    // Noted before the raise, so a failing module leaves its plus. It never gets a minus, as its
    // destructor does not run for an unfinished object.
    module_log += std::string("+") + kName;
    if (kFails) RaiseOutOfMemory();
  }
  ~LoggedModule() override { module_log += std::string("-") + kName; }
};

// A module that cannot start ends the start-up there: those after it never start, nor does the memory manager, and
// those before it are taken down last first.
TEST(EngineModules, AModuleThatCannotStartStopsTheStartUp) {
  struct Listener : EngineListener {
    void ReportStatusToUi(Status status) override { reports.push_back(status); }
    std::vector<Status> reports;
  } listener;
  module_log.clear();
  {
    EngineGlobals globals;
    globals.SetListener(&listener);
    const std::array<ModuleFactory, 4> table{MakeModule<LoggedModule<'a'>>, MakeModule<LoggedModule<'b'>>,
                                             MakeModule<LoggedModule<'c', true>>, MakeModule<LoggedModule<'d'>>};
    EXPECT_EQ(TrapFrame::Run([&] { globals.InitModules(table); }), STATUS_NO_MEMORY);
    RecordStatusCondition(STATUS_NO_MEMORY);
    globals.RunMessages();
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(module_log, "+a+b+c");
  }
  EXPECT_EQ(module_log, "+a+b+c-b-a");
}

TEST(MemoryLimits, ComeFromTheRegistry) {
  const TemporaryDevice device;
  const platform::RegistryKey key(platform::RegistryHive::LocalMachine, "Software\\Torvi\\MemoryLimits");
  // The key stays and lacks only this value, which gives the limit of 0x1780000. Without the key,
  // further down, kInitialMemoryLimit applies instead.
  ASSERT_EQ(key.DeleteValue("AllocLimit"), STATUS_OK);
  ApplyRegistryMemoryLimits();
  EXPECT_EQ(std::pair(AllocatorGetLimit(), AllocatorGetHeapLimit()), std::pair(size_t{0x1780000}, size_t{256} << 20));
  ASSERT_EQ(key.Delete(), STATUS_OK);
  ApplyRegistryMemoryLimits();
  EXPECT_EQ(AllocatorGetLimit(), kInitialMemoryLimit);
  AllocatorSetLimit(kUnlimitedMemory);
  AllocatorSetHeapLimit(kUnlimitedMemory);
}

}  // namespace
}  // namespace torvi
