#include "script/heap/es_heap.h"

#include <algorithm>

#include "foundation/status.h"

namespace torvi {

EsRootHolder::EsRootHolder() { EsHeap::Get().holders_.Append(*this); }

void EsHeap::Unprotect(EsCell& cell) {
  const auto found = protected_.find(&cell);
  if (found != protected_.end() && --found->second == 0) protected_.erase(found);
}

void EsHeap::Push(EsCell& cell) {
  cell.marked_ = true;
  if (mark_stack_.size() < mark_stack_.capacity())
    mark_stack_.push_back(&cell);
  else if (!mark_stack_overflowed_)
    mark_stack_overflowed_ = IsError(TrapFrame::Run([&] { mark_stack_.push_back(&cell); }));
}

void EsHeap::Drain() {
  while (!mark_stack_.empty()) {
    EsCell* cell = mark_stack_.back();
    mark_stack_.pop_back();
    cell->Trace(*this);
  }
}

void EsHeap::Collect() {
  bytes_in_use_ = 0;
  for (const auto& [cell, count] : protected_) Mark(cell);
  for (EsRootHolder& holder : holders_) holder.Trace(*this);
  Drain();
  // Cells that found no room on the stack are marked but not traced, so every marked cell is traced again.
  while (std::exchange(mark_stack_overflowed_, false)) {
    bytes_in_use_ = 0;
    for (EsCell* cell = cells_; cell; cell = cell->next_) {
      if (cell->marked_) cell->Trace(*this);
      Drain();
    }
  }
  Sweep();

  // The allowance grows with a large heap, or building one would take quadratic time.
  constexpr size_t kMaxAllowance = 0x80000;
  live_bytes_ = bytes_in_use_;
  const size_t allowance = std::min(live_bytes_ / 2, std::max(kMaxAllowance, live_bytes_ / 3));
  threshold_ = std::max(live_bytes_ + allowance, kMinThreshold);
}

void EsHeap::Sweep() {
  for (EsCell** link = &cells_; EsCell* cell = *link;) {
    if (std::exchange(cell->marked_, false)) {
      bytes_in_use_ += cell->size_;
      link = &cell->next_;
    } else {
      *link = cell->next_;
      delete cell;
    }
  }
}

void EsHeap::Shutdown() {
  Sweep();
  protected_.clear();
}

}  // namespace torvi
