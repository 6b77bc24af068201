/*
 * Serves blocks to the whole program from one locked heap, with a cache of small chunks for each
 * thread in front of it. A request that finds a cached chunk takes no lock; the others go through
 * AllocateUnderLock, which asks the thread's gate, checks the limit and refills the cache. A freed
 * chunk returns to the cache while its bin has room, and to the heap otherwise. A flag in each
 * chunk tells whether it was counted, and freeing goes by that flag, not by the thread's present
 * state.
 */
#include "foundation/memory/allocator.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "foundation/memory/heap.h"

#ifdef TORVI_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

namespace torvi {
namespace {

// Half the range leaves room to add a header and round up to pages without overflow.
constexpr size_t kLargestRequest = PTRDIFF_MAX / 2;
#ifdef TORVI_SANITIZE
constexpr size_t kLargestCachedChunk = 0;
#else
constexpr size_t kLargestCachedChunk = 512;
#endif
constexpr size_t kCacheDepth = 64;
constexpr size_t kRefillBytes = 1024;

// Constant initialization makes these usable from constructors of static objects, which may call
// new before other start-up code has run.
constinit std::mutex heap_mutex;
constinit Heap heap;
constinit std::atomic<size_t> counted_bytes = 0;    // changed under the lock only
constinit std::atomic<size_t> uncounted_bytes = 0;  // changed under the lock only
constinit std::atomic<size_t> allocation_limit = kUnlimitedMemory;
constinit std::atomic<size_t> heap_limit = kUnlimitedMemory;

/// Small chunks that one thread has freed wait here, unmerged and still counted, so that most requests take no lock.
struct ThreadState {
  struct FastBin {
    Chunk* first;
    size_t count;
  };

  FastBin& BinFor(size_t size) { return bins[size / Chunk::kAlignment]; }
  void Push(Chunk* chunk, size_t size) {
    FastBin& bin = BinFor(size);
    chunk->next = std::exchange(bin.first, chunk);
    ++bin.count;
    cached_bytes += size;
  }
  Chunk* Pop(size_t size) {
    FastBin& bin = BinFor(size);
    --bin.count;
    cached_bytes -= size;
    return std::exchange(bin.first, bin.first->next);
  }

  std::array<FastBin, kLargestCachedChunk / Chunk::kAlignment + 1> bins;
  size_t cached_bytes;
  size_t depth;  // 0 until the thread's end is watched, and again after it
  bool has_ended;
  int unlimited_scopes;
  AllocationGate gate;
};
constinit thread_local ThreadState this_thread{};

size_t LiveBytes() { return counted_bytes.load(std::memory_order_relaxed) - this_thread.cached_bytes; }

/// `released` bytes of counted memory are let go as the new chunk is taken, so they count as free already.
bool FitsLimit(size_t size, size_t released = 0) {
  const size_t live = LiveBytes() + size;
  // With 1000 bytes live, a size of 600 and 400 released, 1200 is compared with the limit. The min
  // keeps the difference from wrapping below zero.
  return live - std::min(released, live) <= allocation_limit.load(std::memory_order_relaxed);
}

Chunk* AllocateCounted(size_t size) {
  Chunk* chunk = heap.Allocate(size, heap_limit);
  if (!chunk) return nullptr;
  chunk->SetWord(chunk->Word() | Chunk::kCounted);
  // The chunk's real size is counted, which may exceed the size asked for; ReturnToHeap takes off
  // the same number. The caller holds the lock.
  counted_bytes.store(counted_bytes + chunk->Size(), std::memory_order_relaxed);
  return chunk;
}

void ReturnToHeap(Chunk* chunk) {
  std::atomic<size_t>& bytes = chunk->Has(Chunk::kCounted) ? counted_bytes : uncounted_bytes;
  // This comes before the free, after which the header may be gone.
  bytes.store(bytes - chunk->Size(), std::memory_order_relaxed);
  heap.Free(chunk);
}

void DrainFastBin(size_t size, size_t kept) {
  while (this_thread.BinFor(size).count > kept) ReturnToHeap(this_thread.Pop(size));
}

void DrainFastBins() {
  for (size_t size = Chunk::kMinimumSize; size <= kLargestCachedChunk; size += Chunk::kAlignment) DrainFastBin(size, 0);
}

// Turns the cache on for a thread and, when the thread ends, gives its chunks back so that they
// are not lost. With the depth at 0, a block freed by a later destructor goes straight to the
// heap, and has_ended keeps a second watcher from being made.
struct ThreadEndWatcher {
  ThreadEndWatcher() { this_thread.depth = kCacheDepth; }
  ~ThreadEndWatcher() {
    const std::lock_guard lock(heap_mutex);
    DrainFastBins();
    this_thread.depth = 0;
    this_thread.has_ended = true;
  }
};

/// Fills the bin with chunks cut from one run of the heap, which is searched once instead of once for each.
void RefillFastBin(size_t size) {
  const size_t room = this_thread.depth - std::min(this_thread.depth, this_thread.BinFor(size).count);
  // The run stays below 1024 bytes: up to 31 chunks of 32, or one of 512. While the depth is 0
  // there is no room, so nothing is cached.
  const size_t count = std::min((kRefillBytes - 1) / size, room);
  if (count == 0) return;
  Chunk* run = AllocateCounted(count * size);
  if (!run) return;
  // The run may come back larger, with a remainder too small to split off or as a mapping. The
  // pieces would not cover it then.
  if (run->Size() != count * size) return ReturnToHeap(run);
  // Each piece is a chunk in use of its own, so that it can be freed alone; only the first has a neighbour before it
  // that may be free.
  size_t previous_in_use = run->Word() & Chunk::kPreviousInUse;
  for (size_t offset = 0; offset < count * size; offset += size) {
    Chunk* piece = run->At(static_cast<ptrdiff_t>(offset));
    piece->SetWord(size | previous_in_use | Chunk::kCounted);
    previous_in_use = Chunk::kPreviousInUse;
    this_thread.Push(piece, size);
  }
}

void* BlockOf(Chunk* chunk, [[maybe_unused]] size_t request) {
  if (!chunk) return nullptr;
#ifdef TORVI_SANITIZE
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(chunk->Block()) + request, chunk->UsableSize() - request);
#endif
  return chunk->Block();
}

[[gnu::noinline]] void* AllocateUnderLock(size_t request, size_t released = 0) {
  if (request > kLargestRequest) return nullptr;
  if (this_thread.unlimited_scopes > 0) return AllocatorMallocUnlimited(request);
  // The gate is asked before the lock is taken, because a gate that frees a block may need that
  // lock.
  if (this_thread.gate && !this_thread.gate(request)) return nullptr;
  if (!this_thread.has_ended) thread_local ThreadEndWatcher watcher;

  const size_t size = Chunk::SizeFor(request);
  const std::lock_guard lock(heap_mutex);
  if (!FitsLimit(size, released)) return nullptr;
  Chunk* chunk = AllocateCounted(size);
  if (!chunk) {
    // To the heap, cached chunks are still in use. Once given back they can merge into one that is
    // large enough, so a second try may succeed.
    DrainFastBins();
    chunk = AllocateCounted(size);
  } else if (size <= kLargestCachedChunk) {
    RefillFastBin(size);
  }
  return BlockOf(chunk, request);
}

[[gnu::noinline]] void FreeUnderLock(Chunk* chunk) {
  const size_t size = chunk->Size();
  const std::lock_guard lock(heap_mutex);
  ReturnToHeap(chunk);
  // The bin is cut down to 32 chunks, which leaves room for 32 more frees of this size without the
  // lock.
  if (size <= kLargestCachedChunk) DrainFastBin(size, kCacheDepth / 2);
}

}  // namespace

// Tries this thread's bin first. Testing the request before anything else keeps SizeFor from
// overflowing; with 8 bytes of overhead, 504 still gives a chunk of 512, but 505 gives 528 and
// takes the lock. An empty bin, a gate or a reached limit leads to the locked path too, where an
// unlimited scope can still let the request through.
void* AllocatorMalloc(size_t request) {
  if (request < kLargestCachedChunk && !this_thread.gate) {
    const size_t size = Chunk::SizeFor(request);
    if (size <= kLargestCachedChunk && this_thread.BinFor(size).first && FitsLimit(size))
      return this_thread.Pop(size)->Block();
  }
  return AllocateUnderLock(request);
}

// The chunk goes out without the counted flag, so freeing it later bypasses the cache and lowers
// uncounted_bytes.
void* AllocatorMallocUnlimited(size_t request) {
  if (request > kLargestRequest) return nullptr;
  const std::lock_guard lock(heap_mutex);
  Chunk* chunk = heap.Allocate(Chunk::SizeFor(request), kUnlimitedMemory);
  if (chunk) uncounted_bytes.store(uncounted_bytes + chunk->Size(), std::memory_order_relaxed);
  return BlockOf(chunk, request);
}

void AllocatorFree(void* block) {
  if (!block) return;
  Chunk* chunk = Chunk::FromBlock(block);
  const size_t size = chunk->Size();
  // This needs no lock, since the size and the counted flag stay fixed while the caller owns the
  // block. Uncounted chunks are not cached, because LiveBytes subtracts the cached bytes from the
  // counted ones.
  if (size <= kLargestCachedChunk && chunk->Has(Chunk::kCounted) && this_thread.BinFor(size).count < this_thread.depth)
    return this_thread.Push(chunk, size);
  FreeUnderLock(chunk);
}

namespace {

/// A large block of its own mapping changes size without a copy, so that it never stands twice in memory.
[[gnu::noinline]] void* ResizeMappedUnderLock(void* block, size_t request) {
  Chunk* chunk = Chunk::FromBlock(block);
  if (this_thread.gate && !this_thread.gate(request)) return nullptr;
  const bool counted = chunk->Has(Chunk::kCounted);
  const size_t old_size = chunk->Size();
  const std::lock_guard lock(heap_mutex);
  if (counted && this_thread.unlimited_scopes == 0 && !FitsLimit(Chunk::SizeFor(request), old_size)) return nullptr;
  Chunk* moved = heap.ResizeMapped(chunk, request, counted ? heap_limit.load() : kUnlimitedMemory);
  if (!moved) return nullptr;
  std::atomic<size_t>& bytes = counted ? counted_bytes : uncounted_bytes;
  bytes.store(bytes - old_size + moved->Size(), std::memory_order_relaxed);
  return BlockOf(moved, request);
}

}  // namespace

void* AllocatorRealloc(void* block, size_t size) {
  if (!block) return AllocatorMalloc(size);
  const size_t old_size = AllocatorUsableSize(block);
  // A block with 1000 usable bytes stays where it is for 500 to 1000 and moves for 499. A size of
  // 0 does not just free the block: it asks for one of the smallest size.
  if (size <= old_size && size >= old_size / 2) return block;
  if (size <= kLargestRequest && Chunk::FromBlock(block)->Has(Chunk::kMapped) &&
      Heap::IsMappedSize(Chunk::SizeFor(size))) {
    return ResizeMappedUnderLock(block, size);
  }
  // The old block is given up in exchange, so only the growth has to fit under the limit.
  const Chunk* old_chunk = Chunk::FromBlock(block);
  void* moved = AllocateUnderLock(size, old_chunk->Has(Chunk::kCounted) ? old_chunk->Size() : 0);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(size, old_size));
  AllocatorFree(block);
  return moved;
}

size_t AllocatorUsableSize(const void* block) {
  if (!block) return 0;
  const size_t size = Chunk::FromBlock(block)->UsableSize();
#ifdef TORVI_SANITIZE
  ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
  return size;
}

// A true answer reserves nothing, and neither the heap limit nor the gate is asked.
bool AllocatorCanAllocate(size_t size) { return size <= kLargestRequest && FitsLimit(Chunk::SizeFor(size)); }

size_t AllocatorGetLimit() { return allocation_limit; }
void AllocatorSetLimit(size_t limit) { allocation_limit = std::min(limit, kUnlimitedMemory); }
size_t AllocatorGetHeapLimit() { return heap_limit; }
void AllocatorSetHeapLimit(size_t limit) { heap_limit = std::min(limit, kUnlimitedMemory); }
size_t AllocatorGetLiveBytes() { return LiveBytes(); }
size_t AllocatorGetUncountedBytes() { return uncounted_bytes.load(std::memory_order_relaxed); }

// Empties the calling thread's cache before trimming; chunks cached by other threads stay there
// and can hold the arena's end in place.
bool AllocatorTrim() {
  const std::lock_guard lock(heap_mutex);
  DrainFastBins();
  return heap.Trim(0);
}

AllocatorStatistics AllocatorGetStatistics() {
  const std::lock_guard lock(heap_mutex);
  return heap.Statistics();
}

AllocationGate AllocatorSetGate(AllocationGate gate) { return std::exchange(this_thread.gate, gate); }

UnlimitedAllocationScope::UnlimitedAllocationScope() { ++this_thread.unlimited_scopes; }
UnlimitedAllocationScope::~UnlimitedAllocationScope() { --this_thread.unlimited_scopes; }

}  // namespace torvi

// Each form here ends in AllocatorMalloc or AllocatorFree, so the limits and the gate hold for new
// as well. Only the throwing forms turn a refusal into bad_alloc.
void* operator new(size_t size) {
  if (void* block = torvi::AllocatorMalloc(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return torvi::AllocatorMalloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return torvi::AllocatorMalloc(size); }

void operator delete(void* block) noexcept { torvi::AllocatorFree(block); }
void operator delete[](void* block) noexcept { torvi::AllocatorFree(block); }
void operator delete(void* block, size_t) noexcept { torvi::AllocatorFree(block); }
void operator delete[](void* block, size_t) noexcept { torvi::AllocatorFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { torvi::AllocatorFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { torvi::AllocatorFree(block); }
