/*
 * Keeps the program going when memory runs short. MemoryManager measures once a second how much is
 * left, frees caches and cache files according to the shortage, and holds a reserve that it gives
 * up first. ReportConditions passes disk and memory conditions to the listener at a limited rate.
 * LowMemoryWarningModule frees nothing and only warns the listener, on a timer of its own.
 */
#include "foundation/memory/memory_manager.h"

#include <algorithm>
#include <new>
#include <utility>

#include "foundation/core/engine_globals.h"
#include "foundation/core/status_condition.h"
#include "foundation/memory/allocator.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/time/clock.h"
#include "platform/registry/registry.h"

namespace torvi {
namespace {

constexpr size_t kReserveSize = 0x10000;
constexpr size_t kComfortableMemory = 409'600;
constexpr size_t kComfortableHeapRoom = 131'072;
constexpr uint32_t kCheckIntervalMs = 1000;
constexpr int kChecksPerTrim = 3;
constexpr uint32_t kNoticeIntervalSeconds = 4;

constexpr size_t kWarningMargin = 512'000;
constexpr uint32_t kFirstWarningCheckMs = 10'000;
constexpr uint32_t kWarningCheckMs = 5000;
constexpr double kWarningIntervalMs = 20'000;

// Gives 0, not a wrapped number, when use is above the limit, as it can be after the limit was
// lowered.
size_t RoomUnder(size_t limit, size_t used) { return limit - std::min(limit, used); }

size_t AllocationHeadroom() { return RoomUnder(AllocatorGetLimit(), AllocatorGetLiveBytes()); }

size_t FreeMemoryUnderLimit() {
  const AllocatorStatistics statistics = AllocatorGetStatistics();
  return RoomUnder(AllocatorGetHeapLimit(), statistics.arena_bytes + statistics.mapped_bytes);
}

/// How often `comfortable` must be halved to fit in `available`.
int ShortageLevel(size_t available, size_t comfortable) {
  // With 150000 available and 409600 comfortable, two halvings reach 102400, so the level is 2.
  // With nothing available the loop still ends, once the halving reaches 0.
  int level = 0;
  for (; comfortable > available; comfortable /= 2) ++level;
  return level;
}

/// Whether `interval_ms` has passed since `last`, which then becomes now.
bool TakeTurn(std::optional<double>& last, double interval_ms) {
  if (last && GetRuntimeMS() - *last < interval_ms) return false;
  last = GetRuntimeMS();
  return true;
}

/// Whether `interval` seconds have passed since `last`, which then becomes now. Whole seconds are counted, so a
/// notice may follow the one before it a little sooner; a clock set back lets it through at once.
bool TakeSecondsTurn(uint32_t& last, uint32_t interval) {
  const uint32_t now = CurrentTimeSeconds();
  // When the clock was set back, the unsigned difference wraps to a large number. An interval of 0
  // passes each time.
  if (now - last < interval) return false;
  last = now;
  return true;
}

void Report(Status status) {
  if (EngineListener* listener = EngineGlobals::Get().GetListener())
    IgnoreStatus(TrapFrame::Run([&] { listener->ReportStatusToUi(status); }));
}

}  // namespace

void ApplyRegistryMemoryLimits() {
  constexpr uint32_t kDefaultHeapLimit = 0x1880000;
  constexpr uint32_t kDefaultAllocLimit = 0x1780000;
  const platform::RegistryKey key(platform::RegistryHive::LocalMachine, "\\Software\\Torvi\\MemoryLimits");
  const bool has_key = key.Exists();
  // Without the key both limits get the initial value. With it, a missing entry gives the
  // fallback, and 0xFFFFFFFF means no limit.
  const auto read = [&](std::string_view name, uint32_t fallback) -> size_t {
    if (!has_key) return kInitialMemoryLimit;
    const uint32_t limit = key.ReadDword(name).value_or(fallback);
    return limit == UINT32_MAX ? kUnlimitedMemory : limit;
  };
  const size_t heap_limit = read("HeapLimit", kDefaultHeapLimit);
  AllocatorSetLimit(read("AllocLimit", kDefaultAllocLimit));
  AllocatorSetHeapLimit(heap_limit);
}

size_t AvailableMemory() {
  return std::min(AllocatorGetStatistics().free_arena_bytes + FreeMemoryUnderLimit(), AllocationHeadroom());
}

MemoryManager::MemoryManager() {
  MainMessageHandler()->SetCallBackList(this, 0, {MSG_MEMORY_CHECK, MSG_REFILL_MEMORY_RESERVE});
  ReserveEmergencyMemory();
  ScheduleCheck();
}

void MemoryManager::ReserveEmergencyMemory() {
  // Asks for all that is missing and halves on refusal: if 65536 is refused and 32768 granted, the
  // other 32768 are tried next. It ends when nothing is missing or a piece could not hold its own
  // ReserveBlock.
  for (size_t size = kReserveSize - reserved_bytes_; size >= sizeof(ReserveBlock);) {
    if (void* memory = AllocatorMalloc(size)) {
      reserve_ = new (memory) ReserveBlock{size, reserve_};
      reserved_bytes_ += size;
      size = kReserveSize - reserved_bytes_;
    } else {
      size /= 2;
    }
  }
}

// The link lies inside the block, so it is read before the block is freed.
void MemoryManager::ReleaseEmergencyMemory() {
  while (reserve_) AllocatorFree(std::exchange(reserve_, reserve_->next));
  reserved_bytes_ = 0;
}

void MemoryManager::FreeCachedMemory(bool free_cache_files) {
  // The reserve goes first, so that there is memory to work with while the caches are freed; the
  // trim comes last to give back what they held.
  ReleaseEmergencyMemory();
  EngineGlobals::Get().FreeCachedData(/*top_level=*/true);
  if (free_cache_files) EngineGlobals::Get().FreeCacheFiles();
  AllocatorTrim();
}

void MemoryManager::ReportConditions() {
  const Flags<Condition> conditions = TakeConditions();
  if (conditions.IsEmpty()) return;
  if (conditions.Has(Condition::DiskFull) && TakeSecondsTurn(last_disk_notice_, kNoticeIntervalSeconds))
    Report(STATUS_DISK_FULL);
  const bool hard = conditions.Has(Condition::HardOutOfMemory);
  // Memory is freed before the report, which may need some itself. After a hard shortage the
  // report does not wait for the interval.
  if (hard) FreeCachedMemory(/*free_cache_files=*/false);
  if (conditions.Has(Condition::OutOfMemory) && TakeSecondsTurn(last_memory_notice_, hard ? 0 : kNoticeIntervalSeconds))
    Report(STATUS_NO_MEMORY);
  TakeConditions();  // a failure of the report itself must not start another
}

void MemoryManager::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message == MSG_REFILL_MEMORY_RESERVE) return ReserveEmergencyMemory();
  // The next check is posted first, so that the series does not depend on how this one ends.
  ScheduleCheck();
  Check();
}

void MemoryManager::Check() {
  phase_ = (phase_ + 1) % kChecksPerTrim;
  const int level = ShortageLevel(AvailableMemory(), kComfortableMemory);
  // Level 1, below 409600 bytes, frees the caches; from level 2, below 204800, the cache files go
  // too.
  if (level > 0) FreeCachedMemory(/*free_cache_files=*/level > 1);
  const int heap_level = ShortageLevel(FreeMemoryUnderLimit(), kComfortableHeapRoom);
  if (heap_level == 2 && level == 0) FreeCachedMemory(/*free_cache_files=*/false);
  // Below 65536 bytes of heap room the cache files go as well, unless the step for available
  // memory has already freed them.
  if (heap_level >= 2 && level < 2) FreeCachedMemory(/*free_cache_files=*/true);
  if (heap_level > 0 || phase_ == 0) AllocatorTrim();
  if (level == 0 && heap_level == 0) ReserveEmergencyMemory();
}

void MemoryManager::ScheduleCheck() {
  // A refused message would end the series of checks, so posting it passes the limits.
  const UnlimitedAllocationScope unlimited;
  PostDelayedMessage(MainMessageHandler(), MSG_MEMORY_CHECK, 0, 0, kCheckIntervalMs);
}

LowMemoryWarningModule::LowMemoryWarningModule() { timer_.Start(kFirstWarningCheckMs); }

void LowMemoryWarningModule::Check() {
  timer_.Start(kWarningCheckMs);
  EngineListener* listener = EngineGlobals::Get().GetListener();
  // TakeTurn stands last, so that a turn is used up only when a warning is really given.
  if (listener && AllocationHeadroom() < kWarningMargin && TakeTurn(last_warning_, kWarningIntervalMs + 1))
    listener->OnLowMemory();
}

}  // namespace torvi
