#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/core/engine_module.h"
#include "foundation/messages/message_object.h"
#include "foundation/messages/timer.h"
#include "foundation/singleton.h"
#include "foundation/status.h"

namespace torvi {

/// Sets the allocator's limits from the registry key "\Software\Torvi\MemoryLimits".
void ApplyRegistryMemoryLimits();

/// How much more the engine can allocate under both limits.
size_t AvailableMemory();

/// Keeps the engine usable when memory runs short: it holds a reserve for the moment an allocation fails, frees caches
/// in stages as the margin shrinks, and tells the user.
class MemoryManager : public Singleton<MemoryManager>, private MessageObject {
 public:
  MemoryManager();
  ~MemoryManager() override { ReleaseEmergencyMemory(); }

  void ReserveEmergencyMemory();
  void ReleaseEmergencyMemory();
  /// Only from the message loop.
  void FreeCachedMemory(bool free_cache_files);
  /// Acts on what `RecordStatusCondition` has noted.
  void ReportConditions();

 private:
  struct ReserveBlock {
    size_t size;
    ReserveBlock* next;
  };

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void Check();
  void ScheduleCheck();

  ReserveBlock* reserve_ = nullptr;
  size_t reserved_bytes_ = 0;
  int phase_ = 0;
  // When the last notices went out, in seconds of the wall clock.
  uint32_t last_memory_notice_ = 0;
  uint32_t last_disk_notice_ = 0;
};

/// Warns the embedder, now and then, while the engine is close to its allocation limit.
class LowMemoryWarningModule : public EngineModule {
 public:
  LowMemoryWarningModule();

 private:
  void Check();

  Timer timer_{[this] { Check(); }};
  std::optional<double> last_warning_;
};

}  // namespace torvi
