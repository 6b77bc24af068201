#include "script/heap/es_heap.h"

#include <algorithm>

#include "foundation/status.h"
#include "script/objects/es_read_cache.h"

namespace torvi {

EsRootHolder::EsRootHolder() { EsHeap::Get().holders_.Append(*this); }

EsEphemeronTable::EsEphemeronTable(EsCell& owner) : owner_(owner) { EsHeap::Get().ephemeron_tables_.Append(*this); }

size_t EsProtectedCells::HomeOf(const EsCell* cell) const {
  // Fibonacci hashing of the address, whose low bits are alike for every cell.
  const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cell)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 32) & (entries_.size() - 1);
}

size_t EsProtectedCells::Find(const EsCell* cell) const {
  size_t index = HomeOf(cell);
  while (entries_[index].cell && entries_[index].cell != cell) index = (index + 1) & (entries_.size() - 1);
  return index;
}

void EsProtectedCells::Grow() {
  std::vector<Entry> old = std::exchange(entries_, std::vector<Entry>(std::max<size_t>(16, entries_.size() * 2)));
  for (const Entry& entry : old)
    if (entry.cell) entries_[Find(entry.cell)] = entry;
}

void EsProtectedCells::Add(EsCell& cell) {
  if (4 * (used_ + 1) > 3 * entries_.size()) Grow();
  Entry& entry = entries_[Find(&cell)];
  if (!entry.cell) {
    entry.cell = &cell;
    ++used_;
  }
  ++entry.count;
}

void EsProtectedCells::Remove(EsCell& cell) {
  if (entries_.empty()) return;
  size_t hole = Find(&cell);
  if (!entries_[hole].cell || --entries_[hole].count > 0) return;
  entries_[hole] = {};
  --used_;
  // Moves back every later entry of the run that the hole would now hide from its home.
  const size_t mask = entries_.size() - 1;
  for (size_t next = (hole + 1) & mask; entries_[next].cell; next = (next + 1) & mask) {
    const size_t home = HomeOf(entries_[next].cell);
    const bool reachable = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (reachable) continue;
    entries_[hole] = std::exchange(entries_[next], {});
    hole = next;
  }
}

void EsHeap::Unprotect(EsCell& cell) { protected_.Remove(cell); }

void EsHeap::PushGrowing(EsCell& cell) {
  if (!mark_stack_overflowed_) mark_stack_overflowed_ = IsError(TrapFrame::Run([&] { mark_stack_.push_back(&cell); }));
}

bool EsHeap::MarkLater(const EsValue* first, const EsValue* last) {
  return IsOk(TrapFrame::Run([&] { runs_to_mark_.push_back({first, last}); }));
}

void EsHeap::Drain() {
  const auto drain_stack = [this] {
    for (;;) {
      while (!mark_stack_.empty()) {
        EsCell* cell = mark_stack_.back();
        mark_stack_.pop_back();
        cell->Trace(*this);
      }
      if (runs_to_mark_.empty()) return;
      // The part is marked from the run's front, which then stays on the list until it is all marked.
      Run& run = runs_to_mark_.back();
      const EsValue* const first = run.first;
      const EsValue* const last = run.last - first > kMarkedAtOnce ? first + kMarkedAtOnce : run.last;
      if (last == run.last)
        runs_to_mark_.pop_back();
      else
        run.first = last;
      for (const EsValue* value = first; value != last; ++value) Mark(*value);
    }
  };
  drain_stack();
  // Cells that found no room on the stack are marked but not traced, so every marked cell is traced again.
  while (std::exchange(mark_stack_overflowed_, false)) {
    bytes_in_use_ = 0;
    ForEachCell([&](EsCell* cell) {
      if (cell->marked_) cell->Trace(*this);
      drain_stack();
    });
  }
}

/// A table whose owner is not marked dies in this collection, and what it holds counts for nothing.
bool EsHeap::MarkValuesOfLiveKeys() {
  bool marked_any = false;
  for (EsEphemeronTable& table : ephemeron_tables_) {
    if (!table.owner_.marked_) continue;
    for (const auto& [key, value] : table.entries_) {
      if (!key->marked_ || !value || value->marked_) continue;
      Push(*value);
      marked_any = true;
    }
  }
  return marked_any;
}

void EsHeap::DropEntriesOfDeadKeys() {
  for (EsEphemeronTable& table : ephemeron_tables_)
    if (table.owner_.marked_) std::erase_if(table.entries_, [](const auto& entry) { return !entry.first->marked_; });
}

void EsHeap::Collect() {
  ++collections_;
  // The script will likely take as much again before the next collection; a heap that stopped growing keeps nothing.
  pool_bound_ = std::min(kMostPooledBytes, bytes_in_use_ > live_bytes_ ? bytes_in_use_ - live_bytes_ : 0);
  // The reads kept point at objects that the sweep may free.
  EsCachedRead::ForgetAll();
  bytes_in_use_ = 0;
  protected_.ForEach([this](EsCell* cell) { Mark(cell); });
  for (EsRootHolder& holder : holders_) holder.Trace(*this);
  do Drain();
  while (MarkValuesOfLiveKeys());
  DropEntriesOfDeadKeys();
  Sweep();
  // One wide graph would otherwise leave its depth to every later collection.
  if (mark_stack_.capacity() > kKeptMarkStackCells) std::vector<EsCell*>().swap(mark_stack_);

  // The next collection comes once the heap has grown by half of what survived, so that every collection marks
  // at most twice as much as the script made since the last one, however large the heap. A small heap grows by a
  // fixed amount instead: each collection marks the library and sweeps every slab, which would otherwise cost more
  // than the little that the script made since the last.
  live_bytes_ = bytes_in_use_;
  threshold_ = std::max(live_bytes_ + std::max(live_bytes_ / 2, kMinGrowth), kMinThreshold);
}

template <class Visit>
void EsHeap::ForEachCell(Visit visit) {
  for (const Slab& slab : slabs_) {
    const size_t size = slab.size_class * kSizeClassStep;
    for (char* place = slab.begin; place + size <= slab.begin + kSlabBytes; place += size)
      if (reinterpret_cast<FreeBlock*>(place)->no_cell) visit(reinterpret_cast<EsCell*>(place));
  }
  for (const LargeCell& large : large_cells_) visit(large.cell);
}

void EsHeap::Sweep() {
  sweeping_ = true;
  recent_strings_.fill(nullptr);
  const size_t empty_bytes = SweepSlabs();
  SweepLargeCells();
  if (empty_bytes > pool_bound_) ReleaseEmptySlabs(pool_bound_);
  sweeping_ = false;
  // An action may free cells that it was waiting for, or queue more; neither sweeps again.
  while (!after_sweep_.empty()) {
    std::vector<std::function<void()>> actions = std::move(after_sweep_);
    after_sweep_.clear();
    for (const auto& action : actions) action();
  }
}

size_t EsHeap::SweepSlabs() {
  size_t empty_bytes = 0;
  for (const Slab& slab : slabs_) {
    const size_t size = slab.size_class * kSizeClassStep;
    FreeBlock*& head = free_blocks_[slab.size_class];
    bool empty = true;
    for (char* place = slab.begin; place + size <= slab.begin + kSlabBytes; place += size) {
      if (!reinterpret_cast<FreeBlock*>(place)->no_cell) continue;
      EsCell* const cell = reinterpret_cast<EsCell*>(place);
      if (std::exchange(cell->marked_, false)) {
        bytes_in_use_ += size;
        empty = false;
        continue;
      }
      cell->~EsCell();
      head = ::new (place) FreeBlock{nullptr, head};
    }
    if (empty) empty_bytes += kSlabBytes;
  }
  return empty_bytes;
}

void EsHeap::SweepLargeCells() {
  for (LargeCell& large : large_cells_) {
    if (std::exchange(large.cell->marked_, false)) {
      bytes_in_use_ += large.size;
      continue;
    }
    large.cell->~EsCell();
    ::operator delete(std::exchange(large.cell, nullptr));
  }
  std::erase_if(large_cells_, [](const LargeCell& large) { return !large.cell; });
  // A list that has shrunk gives back most of its spare room.
  if (large_cells_.capacity() > std::max(kFirstCellCapacity, 2 * large_cells_.size())) {
    std::vector<LargeCell> fitted;
    if (IsOk(TrapFrame::Run([&] { fitted.reserve(large_cells_.size() + large_cells_.size() / 4); }))) {
      fitted.assign(large_cells_.begin(), large_cells_.end());
      large_cells_.swap(fitted);
    }
  }
}

void EsHeap::AddSlab(size_t size_class) {
  char* const begin = static_cast<char*>(::operator new(kSlabBytes));
  try {
    slabs_.push_back({begin, size_class});
  } catch (...) {
    ::operator delete(begin);
    throw;
  }
  const size_t size = size_class * kSizeClassStep;
  FreeBlock*& head = free_blocks_[size_class];
  // Listed from the end, so that cells are handed out in the order of their addresses.
  for (size_t offset = (kSlabBytes / size - 1) * size;; offset -= size) {
    head = ::new (begin + offset) FreeBlock{nullptr, head};
    if (offset == 0) break;
  }
}

void EsHeap::AdoptLarge(EsCell& cell, size_t size) {
  large_cells_.push_back({&cell, size});
  bytes_in_use_ += size;
}

void EsHeap::ReturnBlock(void* block, size_t size) {
  if (size > kLargestSlabCell) return ::operator delete(block);
  FreeBlock*& head = free_blocks_[SizeClassOf(size)];
  head = ::new (block) FreeBlock{nullptr, head};
}

void EsHeap::ReleaseEmptySlabs(size_t kept_bytes) {
  free_blocks_.fill(nullptr);
  size_t kept = 0;
  std::erase_if(slabs_, [&](const Slab& slab) {
    const size_t size = slab.size_class * kSizeClassStep;
    char* const end = slab.begin + kSlabBytes / size * size;
    bool empty = true;
    for (char* place = slab.begin; empty && place < end; place += size)
      empty = !reinterpret_cast<FreeBlock*>(place)->no_cell;
    if (empty && kept + kSlabBytes > kept_bytes) {
      ::operator delete(slab.begin);
      return true;
    }
    if (empty) kept += kSlabBytes;
    return false;
  });
  // The oldest slabs are listed first: new cells fill the gaps among those that lived longest, so that the slabs of
  // a page that goes, once its cells die, hold nothing else and can be given back.
  for (auto slab = slabs_.rbegin(); slab != slabs_.rend(); ++slab) {
    const size_t size = slab->size_class * kSizeClassStep;
    FreeBlock*& head = free_blocks_[slab->size_class];
    for (char* place = slab->begin + kSlabBytes / size * size; place != slab->begin;) {
      place -= size;
      if (!reinterpret_cast<FreeBlock*>(place)->no_cell) head = ::new (place) FreeBlock{nullptr, head};
    }
  }
}

void EsHeap::RunWhenSwept(std::function<void()> action) {
  if (sweeping_ && IsOk(TrapFrame::Run([&] { after_sweep_.push_back(action); }))) return;
  action();
}

void EsHeap::Shutdown() {
  pool_bound_ = 0;
  Sweep();
  protected_.Clear();
}

}  // namespace torvi
