#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace torvi {

/// The header in front of every block. While a chunk is in use, the `previous_size` of the one after it is the end of
/// its block; while it is free, its block holds the links of its bin.
struct Chunk {
  static constexpr size_t kAlignment = 16;
  static constexpr size_t kMinimumSize = 32;
  static constexpr size_t kPreviousInUse = 1;
  static constexpr size_t kMapped = 2;
  static constexpr size_t kCounted = 4;

  /// The chunk size that serves a request.
  static constexpr size_t SizeFor(size_t request) {
    const size_t size = (request + kOverhead + kAlignment - 1) & ~(kAlignment - 1);
    return size < kMinimumSize ? kMinimumSize : size;
  }
  static Chunk* FromBlock(const void* block) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) - kAlignment);
  }

  void* Block() { return &next; }
  // The owner of a block reads this without the lock, while a neighbour's may be changing `kPreviousInUse`.
  size_t Word() const { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
  void SetWord(size_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
  size_t Size() const { return Word() & ~(kAlignment - 1); }
  size_t UsableSize() const { return Size() - (Has(kMapped) ? kAlignment : kOverhead); }
  bool Has(size_t flag) const { return Word() & flag; }
  Chunk* At(ptrdiff_t offset) { return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(this) + offset); }

  size_t previous_size;
  size_t word;  // the size and the flags
  alignas(kAlignment) Chunk* next;
  Chunk* previous;

 private:
  static constexpr size_t kOverhead = kAlignment - sizeof(size_t);
};

/// A boundary-tag heap: one growing arena, whose free chunks merge with their neighbours and wait in bins by size, and
/// mappings of their own for large chunks. Not locked.
class Heap {
 public:
  /// Null when it would take more than `limit` bytes from the system in all.
  Chunk* Allocate(size_t size, size_t limit);
  void Free(Chunk* chunk);
  /// Gives a chunk of its own mapping another size without copying its block, moving it if need be. Null when that
  /// would pass `limit` or the system refuses; the chunk then stays as it was.
  Chunk* ResizeMapped(Chunk* chunk, size_t size, size_t limit);
  /// Whether a chunk of that size gets a mapping of its own.
  static bool IsMappedSize(size_t size);
  /// Gives back the free end of the arena beyond `pad` bytes.
  bool Trim(size_t pad);
  AllocatorStatistics Statistics() const;

 private:
  static constexpr size_t kBinCount = 128;

  Chunk* TakeFromBins(size_t size);
  Chunk* TakeFromTop(size_t size, size_t limit);
  Chunk* Map(size_t size, size_t limit);
  bool GrowArena(size_t amount, size_t limit);
  bool HasRoom(size_t amount, size_t limit) const {
    return amount <= limit && arena_bytes_ + mapped_bytes_ <= limit - amount;
  }
  void NoteGrowth();
  void File(Chunk* chunk, size_t size);
  void Unlink(Chunk* chunk);
  size_t TopSize() const { return base_ + arena_bytes_ - reinterpret_cast<char*>(top_); }

  std::array<Chunk*, kBinCount> bins_{};
  std::array<uint64_t, kBinCount / 64> used_bins_{};
  char* base_ = nullptr;
  Chunk* top_ = nullptr;  // the free end of the arena, which is in no bin
  size_t reserved_bytes_ = 0;
  size_t arena_bytes_ = 0;
  size_t binned_bytes_ = 0;
  size_t mapped_bytes_ = 0;
  size_t highest_total_bytes_ = 0;
};

}  // namespace torvi
