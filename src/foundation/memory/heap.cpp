/*
 * Finds chunks and takes them back without a lock of its own, so the caller must hold one.
 * Allocate tries the bins, then the top, then a mapping, and trims the arena for a last attempt.
 * Free joins a chunk with its free neighbours before File puts it in a bin, so no two free chunks
 * lie side by side. The limit is compared with the sum of arena_bytes_ and mapped_bytes_.
 */
#include "foundation/memory/heap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/kernel/virtual_memory.h"

namespace torvi {
namespace {

// The sanitizers have to see each block, so with them every chunk is "mapped", from malloc.
#ifdef TORVI_SANITIZE
constexpr bool kFromMalloc = true;
#else
constexpr bool kFromMalloc = false;
#endif

constexpr size_t kMapThreshold = 256 << 10;
constexpr size_t kGrowthStep = 256 << 10;
constexpr size_t kTrimThreshold = 256 << 10;
/// Freeing a merged stretch at least this large is when the top is looked at for trimming.
constexpr size_t kTrimCheckSize = 128 << 10;
constexpr size_t kLargestArena = size_t{1} << (sizeof(void*) > 4 ? 34 : 30);
constexpr size_t kExactBinLimit = 1024;
constexpr size_t kExactBinCount = kExactBinLimit / Chunk::kAlignment;

size_t RoundUp(size_t size, size_t step) { return (size + step - 1) / step * step; }

/// One bin for each small size, then four for each power of two.
size_t BinIndex(size_t size) {
  if (size < kExactBinLimit) return size / Chunk::kAlignment;
  // A size of 1536 has doublings 0 and quarter 2, which is bin 66; 2992 has 1 and 1, bin 69. From
  // 56 MB on, all sizes share the last bin, 127.
  const size_t doublings = std::bit_width(size / kExactBinLimit) - 1;
  const size_t quarter = size / (kExactBinLimit / 4 << doublings) - 4;
  return std::min(kExactBinCount + 4 * doublings + quarter, 2 * kExactBinCount - 1);
}

}  // namespace

Chunk* Heap::Allocate(size_t size, size_t limit) {
  if (kFromMalloc) return Map(size, limit);
  if (Chunk* chunk = TakeFromBins(size)) return chunk;
  // A large chunk is cut from the top only if it fits there already, so that it does not make the
  // arena grow.
  Chunk* chunk = size < kMapThreshold || size + Chunk::kMinimumSize <= TopSize() ? TakeFromTop(size, limit) : nullptr;
  if (!chunk) chunk = Map(size, limit);
  return chunk || !Trim(0) ? chunk : Map(size, limit);
}

Chunk* Heap::TakeFromBins(size_t size) {
  // Only the request's own bin can hold chunks that are too small; a long search there is not worth it.
  constexpr int kCandidates = 16;
  size_t bin = BinIndex(size);
  Chunk* chunk = bins_[bin];
  for (int i = 0; chunk && chunk->Size() < size; ++i) chunk = i < kCandidates ? chunk->next : nullptr;
  // Any chunk in a higher bin is large enough, so the first one is taken. The shift drops the bins
  // below the current one, and the step leads to the next word: from bin 5 to 64, then to 128, the
  // end.
  for (++bin; !chunk && bin < kBinCount; bin = (bin | 63) + 1) {
    if (const uint64_t used = used_bins_[bin / 64] >> bin % 64) chunk = bins_[bin + std::countr_zero(used)];
  }
  if (!chunk) return nullptr;

  Unlink(chunk);
  // A chunk of 128 that serves 80 leaves 48 to file. Serving 112 it would leave 16, too little for
  // a chunk, so it is handed out whole and the chunk after it is marked accordingly.
  if (const size_t surplus = chunk->Size() - size; surplus >= Chunk::kMinimumSize) {
    chunk->SetWord(size | Chunk::kPreviousInUse);
    File(chunk->At(size), surplus);
  } else {
    Chunk* after = chunk->At(chunk->Size());
    after->SetWord(after->Word() | Chunk::kPreviousInUse);
  }
  return chunk;
}

Chunk* Heap::TakeFromTop(size_t size, size_t limit) {
  // 32 bytes stay behind in the top, because the last chunk's block reaches into the header after
  // it. If a full growth step is refused, just the missing pages may still fit.
  if (const size_t needed = size + Chunk::kMinimumSize; TopSize() < needed) {
    const size_t missing = needed - TopSize();
    if (!GrowArena(RoundUp(missing, kGrowthStep), limit) && !GrowArena(RoundUp(missing, platform::PageSize()), limit))
      return nullptr;
  }
  Chunk* chunk = top_;
  // The flag is right without a look: a free chunk before the top would have been merged into it.
  chunk->SetWord(size | Chunk::kPreviousInUse);
  top_ = chunk->At(size);
  return chunk;
}

bool Heap::GrowArena(size_t amount, size_t limit) {
  for (size_t size = kLargestArena; !base_ && size >= kGrowthStep; size /= 2) {
    base_ = static_cast<char*>(platform::ReservePages(size));
    top_ = reinterpret_cast<Chunk*>(base_);
    reserved_bytes_ = base_ ? size : 0;
  }
  if (!HasRoom(amount, limit) || amount > reserved_bytes_ - arena_bytes_) return false;
  if (!platform::CommitPages(base_ + arena_bytes_, amount)) return false;
  arena_bytes_ += amount;
  NoteGrowth();
  return true;
}

Chunk* Heap::Map(size_t size, size_t limit) {
  // No chunk follows a mapping, so its block cannot borrow from the next header, and 16 bytes are
  // added for that. With pages of 4096, a chunk size of 300016 becomes 303104.
  size = RoundUp(size + Chunk::kAlignment, kFromMalloc ? Chunk::kAlignment : platform::PageSize());
  if (!HasRoom(size, limit)) return nullptr;
  auto* chunk = static_cast<Chunk*>(kFromMalloc ? std::malloc(size) : platform::MapPages(size));
  if (!chunk) return nullptr;
  chunk->SetWord(size | Chunk::kMapped);
  mapped_bytes_ += size;
  NoteGrowth();
  return chunk;
}

bool Heap::IsMappedSize(size_t size) { return kFromMalloc || size >= kMapThreshold; }

Chunk* Heap::ResizeMapped(Chunk* chunk, size_t size, size_t limit) {
  const size_t old_size = chunk->Size();
  // Here the size is the caller's request, not a chunk size, so the header is added to it
  // directly.
  size = RoundUp(size + Chunk::kAlignment, kFromMalloc ? Chunk::kAlignment : platform::PageSize());
  if (size > old_size && !HasRoom(size - old_size, limit)) return nullptr;
  const size_t flags = chunk->Word() & (Chunk::kAlignment - 1);
  auto* moved =
      static_cast<Chunk*>(kFromMalloc ? std::realloc(chunk, size) : platform::RemapPages(chunk, old_size, size));
  if (!moved) return nullptr;
  moved->SetWord(size | flags);
  mapped_bytes_ = mapped_bytes_ - old_size + size;
  NoteGrowth();
  return moved;
}

void Heap::NoteGrowth() { highest_total_bytes_ = std::max(highest_total_bytes_, arena_bytes_ + mapped_bytes_); }

void Heap::Free(Chunk* chunk) {
  size_t size = chunk->Size();
  if (chunk->Has(Chunk::kMapped)) {
    mapped_bytes_ -= size;
    return kFromMalloc ? std::free(chunk) : platform::ReleasePages(chunk, size);
  }
  Chunk* after = chunk->At(size);
  if (!chunk->Has(Chunk::kPreviousInUse)) {
    // The chunk before is free, so this header holds its size, which leads back to its start.
    size += chunk->previous_size;
    chunk = chunk->At(-static_cast<ptrdiff_t>(chunk->previous_size));
    Unlink(chunk);
  }
  if (after == top_) {
    top_ = chunk;
    size = TopSize();
  } else {
    // A free chunk never lies against the top, so one that does is in use.
    if (Chunk* beyond = after->At(after->Size()); beyond != top_ && !beyond->Has(Chunk::kPreviousInUse)) {
      size += after->Size();
      Unlink(after);
    }
    File(chunk, size);
  }
  if (size >= kTrimCheckSize && TopSize() >= kTrimThreshold) Trim(0);
}

void Heap::File(Chunk* chunk, size_t size) {
  // Free neighbours are merged by now, so the chunk before is in use. The size is also written
  // behind the chunk, where Free looks when the next one is given back.
  chunk->SetWord(size | Chunk::kPreviousInUse);
  Chunk* after = chunk->At(size);
  after->previous_size = size;
  after->SetWord(after->Word() & ~Chunk::kPreviousInUse);

  const size_t bin = BinIndex(size);
  chunk->previous = nullptr;
  chunk->next = bins_[bin];
  if (chunk->next) chunk->next->previous = chunk;
  bins_[bin] = chunk;
  used_bins_[bin / 64] |= uint64_t{1} << bin % 64;
  binned_bytes_ += size;
}

void Heap::Unlink(Chunk* chunk) {
  // The bin is found from the size in the chunk's word, so this has to run before that word is
  // changed.
  const size_t bin = BinIndex(chunk->Size());
  (chunk->previous ? chunk->previous->next : bins_[bin]) = chunk->next;
  if (chunk->next) chunk->next->previous = chunk->previous;
  if (!bins_[bin]) used_bins_[bin / 64] &= ~(uint64_t{1} << bin % 64);
  binned_bytes_ -= chunk->Size();
}

bool Heap::Trim(size_t pad) {
  // With 524288 bytes in the arena, 400000 of them in the top, no pad and pages of 4096, 126976
  // bytes are kept and 397312 go back.
  const size_t kept = RoundUp(arena_bytes_ - TopSize() + Chunk::kMinimumSize + pad, platform::PageSize());
  if (kept >= arena_bytes_) return false;
  platform::DecommitPages(base_ + kept, arena_bytes_ - kept);
  arena_bytes_ = kept;
  return true;
}

AllocatorStatistics Heap::Statistics() const {
  return {.arena_bytes = arena_bytes_,
          .free_arena_bytes = binned_bytes_ + TopSize(),
          .mapped_bytes = mapped_bytes_,
          .highest_total_bytes = highest_total_bytes_};
}

}  // namespace torvi
