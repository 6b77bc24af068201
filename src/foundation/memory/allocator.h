#pragma once

#include <cstddef>
#include <cstdint>

namespace torvi {

// The program's allocator, which is also behind `new`. Blocks are aligned to 16 bytes; any thread may call.
// Two limits make memory pressure visible: one on the live bytes of counted blocks, one on what is taken from the
// system.

inline constexpr size_t kUnlimitedMemory = PTRDIFF_MAX;
/// Both limits of a device whose registry sets none. Until limits are applied at start-up, there are none.
inline constexpr size_t kInitialMemoryLimit = 0x1400000;

/// Checked against the limits and counted; null when refused.
void* AllocatorMalloc(size_t size);
/// When it is refused, the old block stays as it was.
void* AllocatorRealloc(void* block, size_t size);
/// Neither checked nor counted.
void* AllocatorMallocUnlimited(size_t size);
void AllocatorFree(void* block);
size_t AllocatorUsableSize(const void* block);
/// Whether the allocation limit leaves room for `size` more bytes.
bool AllocatorCanAllocate(size_t size);

size_t AllocatorGetLimit();
void AllocatorSetLimit(size_t limit);
size_t AllocatorGetHeapLimit();
void AllocatorSetHeapLimit(size_t limit);
/// Exact for the calling thread; small blocks that other threads have freed and keep for reuse still count.
size_t AllocatorGetLiveBytes();
/// The live bytes of blocks that passed the limits uncounted, of every thread.
size_t AllocatorGetUncountedBytes();

/// Gives free memory back to the system; true when there was any.
bool AllocatorTrim();

struct AllocatorStatistics {
  size_t arena_bytes = 0;
  size_t free_arena_bytes = 0;
  size_t mapped_bytes = 0;
  size_t highest_total_bytes = 0;
};
AllocatorStatistics AllocatorGetStatistics();

/// Sees each limited request of the calling thread, and refuses it by returning false. Returns the one it replaces.
using AllocationGate = bool (*)(size_t size);
AllocationGate AllocatorSetGate(AllocationGate gate);

/// While one lives, the calling thread's requests pass the limits. For user-interface threads, and for work that must
/// not fail half-way.
class UnlimitedAllocationScope {
 public:
  UnlimitedAllocationScope();
  UnlimitedAllocationScope(const UnlimitedAllocationScope&) = delete;
  UnlimitedAllocationScope& operator=(const UnlimitedAllocationScope&) = delete;
  ~UnlimitedAllocationScope();
};

}  // namespace torvi
