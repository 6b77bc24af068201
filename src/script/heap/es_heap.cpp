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

void EsHeap::Drain() {
  const auto drain_stack = [this] {
    while (!mark_stack_.empty()) {
      EsCell* cell = mark_stack_.back();
      mark_stack_.pop_back();
      cell->Trace(*this);
    }
  };
  drain_stack();
  // Cells that found no room on the stack are marked but not traced, so every marked cell is traced again.
  while (std::exchange(mark_stack_overflowed_, false)) {
    bytes_in_use_ = 0;
    for (EsCell* cell : cells_) {
      if (cell->marked_) cell->Trace(*this);
      drain_stack();
    }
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
  ReleasePooledBlocks(pool_bound_);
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
  // at most twice as much as the script made since the last one, however large the heap.
  live_bytes_ = bytes_in_use_;
  threshold_ = std::max(live_bytes_ + live_bytes_ / 2, kMinThreshold);
}

void EsHeap::Sweep() {
  sweeping_ = true;
  recent_strings_.fill(nullptr);
  // The youngest cells go first, and the gaps are closed afterwards.
  for (size_t position = cells_.size(); position-- > 0;) {
    EsCell* const cell = cells_[position];
    if (std::exchange(cell->marked_, false)) {
      bytes_in_use_ += cell->size_;
      continue;
    }
    cells_[position] = nullptr;
    const size_t size = cell->size_;
    cell->~EsCell();
    GiveBackBlock(cell, size);
  }
  const size_t made = cells_.size() - std::min(cells_after_sweep_, cells_.size());
  std::erase(cells_, nullptr);
  cells_after_sweep_ = cells_.size();
  ReleaseSpareCellRoom(made);
  sweeping_ = false;
  // An action may free cells that it was waiting for, or queue more; neither sweeps again.
  while (!after_sweep_.empty()) {
    std::vector<std::function<void()>> actions = std::move(after_sweep_);
    after_sweep_.clear();
    for (const auto& action : actions) action();
  }
}

/// A heap that has shrunk gives back most of the room that its list of cells no longer needs. A script that goes on
/// as before makes about as many cells again by the next collection, so room for them stays, for up to as many as
/// survived.
void EsHeap::ReleaseSpareCellRoom(size_t made) {
  const size_t survivors = cells_.size();
  const size_t room = std::max(survivors / 8, std::min(made + made / 8, survivors));
  const size_t wanted = std::max(kFirstCellCapacity, survivors + room);
  if (cells_.capacity() <= wanted + wanted / 8) return;
  std::vector<EsCell*> fitted;
  if (IsError(TrapFrame::Run([&] { fitted.reserve(wanted); }))) return;
  fitted.assign(cells_.begin(), cells_.end());
  cells_.swap(fitted);
}

void EsHeap::GiveBackBlock(void* block, size_t size) {
  if (size > kLargestPooledCell || pooled_bytes_ + RoundedToSizeClass(size) > pool_bound_) {
    ::operator delete(block);
    return;
  }
  pooled_bytes_ += RoundedToSizeClass(size);
  FreeBlock*& head = free_blocks_[SizeClassOf(size)];
  head = ::new (block) FreeBlock{head};
}

void EsHeap::ReleasePooledBlocks(size_t kept_bytes) {
  for (size_t size_class = free_blocks_.size(); pooled_bytes_ > kept_bytes && size_class-- > 0;) {
    for (FreeBlock*& head = free_blocks_[size_class]; head && pooled_bytes_ > kept_bytes;) {
      ::operator delete(std::exchange(head, head->next));
      pooled_bytes_ -= size_class * kSizeClassStep;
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
  ReleasePooledBlocks(0);
  protected_.Clear();
}

}  // namespace torvi
