/*
 * Stores indexed properties in a block of consecutive values, with an ordered map for indexes far
 * past its end. A write that the inline Put cannot settle goes to PutBeyond, which fills a short
 * gap with holes or uses the map, and ExtendDense brings map entries back once they lie close
 * enough. Two rules hold throughout: map keys are not below the dense size, and a map that becomes
 * empty is dropped. Growing replaces the block, so pointers to values do not outlive it.
 */
#include "script/objects/es_elements.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace torvi {
namespace {

constexpr size_t kFirstCapacity = 4;
constexpr size_t kMaxGap = 32;
/// A map entry costs about as much as this many places of the vector.
constexpr size_t kSparseCost = 8;
// The largest number that the 30-bit capacity field of a block can hold.
constexpr size_t kMaxDense = (size_t{1} << 30) - 1;

}  // namespace

// The map is allocated separately even when the block lies in a cell, so it is deleted in both
// cases.
void EsDenseElements::Release() {
  delete block_->Sparse();
  if (!block_->in_cell) ::operator delete(block_);
}

void EsDenseElements::PlaceInCell(void* room, size_t capacity) {
  block_ = ::new (room) Block{0, static_cast<uint32_t>(capacity), false, true};
}

void EsDenseElements::MoveTo(size_t capacity, bool with_sparse) {
  if (capacity > kMaxDense) throw std::length_error("EsDenseElements");
  std::map<uint32_t, EsValue>* const sparse = block_ ? block_->Sparse() : nullptr;
  const bool sparse_room = with_sparse || sparse;
  // The map pointer, if wanted, takes one more place behind the values. SparsePlace finds it
  // through the capacity, which must therefore be set before the pointer is stored.
  auto* grown = static_cast<Block*>(::operator new(sizeof(Block) + (capacity + sparse_room) * sizeof(EsValue)));
  grown->size = static_cast<uint32_t>(size());
  grown->capacity = static_cast<uint32_t>(capacity);
  grown->has_sparse = false;
  grown->in_cell = false;
  if (sparse) {
    // Only the pointer changes hands. The new block owns the map from here, so the old one is
    // freed without deleting it.
    grown->SparsePlace() = sparse;
    grown->has_sparse = true;
  }
  if (block_) {
    std::memcpy(grown->Values(), block_->Values(), block_->size * sizeof(EsValue));
    if (!block_->in_cell) ::operator delete(block_);
  }
  block_ = grown;
}

void EsDenseElements::reserve(size_t wanted) {
  if (wanted > capacity()) MoveTo(wanted);
}

void EsDenseElements::Grow(size_t wanted) {
  if (wanted > capacity()) MoveTo(std::max({wanted, kFirstCapacity, 2 * capacity()}));
}

void EsDenseElements::resize(size_t new_size, EsValue filler) {
  if (new_size > capacity()) MoveTo(new_size);
  if (!block_) return;
  // When shrinking, both ends of this range are equal and nothing is filled; growing from 3 to 5
  // fills places 3 and 4.
  std::fill(block_->Values() + std::min(new_size, size()), block_->Values() + new_size, filler);
  block_->size = static_cast<uint32_t>(new_size);
}

void EsDenseElements::Assign(const EsValue* first, const EsValue* last) {
  const auto count = static_cast<size_t>(last - first);
  if (count > capacity()) {
    // The values may be these elements' own, which the move would free.
    std::vector<EsValue> copy(first, last);
    // With a size of 0 the move copies none of the old values, which are about to be replaced.
    if (block_) block_->size = 0;
    MoveTo(count);
    std::ranges::copy(copy, block_->Values());
  } else if (block_) {
    std::memmove(block_->Values(), first, count * sizeof(EsValue));
  }
  if (block_) block_->size = static_cast<uint32_t>(count);
}

void EsDenseElements::Insert(const EsValue* position, const EsValue* first, const EsValue* last) {
  const auto count = static_cast<size_t>(last - first);
  if (count == 0) return;
  // Taken before Grow, which may free the block that the position points into.
  const auto offset = static_cast<size_t>(position - begin());
  // The source may lie in these elements, and both growing and shifting the tail would disturb it.
  std::vector<EsValue> copy(first, last);
  Grow(size() + count);
  EsValue* const at = block_->Values() + offset;
  std::memmove(at + count, at, (block_->size - offset) * sizeof(EsValue));
  std::ranges::copy(copy, at);
  block_->size += static_cast<uint32_t>(count);
}

void EsDenseElements::erase(const EsValue* first, const EsValue* last) {
  if (first == last) return;
  EsValue* const at = begin() + (first - begin());
  const auto count = static_cast<size_t>(last - first);
  std::memmove(at, at + count, static_cast<size_t>(end() - (at + count)) * sizeof(EsValue));
  block_->size -= static_cast<uint32_t>(count);
}

// The caller must have checked that there is a map.
EsValue* EsElements::FindSparse(uint32_t index) {
  const auto found = Sparse()->find(index);
  return found == Sparse()->end() ? nullptr : &found->second;
}

void EsElements::DropSparse() {
  delete dense_.block_->Sparse();
  dense_.block_->has_sparse = false;
}

void EsElements::PutBeyond(uint32_t index, EsValue value) {
  // With 10 dense places, index 42 leaves a gap of 32 and fills it with holes, while 43 goes on to
  // the map.
  if (index >= dense_.size() && index - dense_.size() <= kMaxGap) ExtendDense(size_t{index} + 1);
  if (index < dense_.size()) {
    dense_[index] = value;
    return;
  }
  if (!Sparse()) {
    auto made = std::make_unique<SparseMap>();
    // The capacity stays the same, but the block is replaced to gain the place for the pointer,
    // which a block in a cell lacks.
    dense_.MoveTo(dense_.capacity(), true);
    dense_.block_->SparsePlace() = made.release();
    dense_.block_->has_sparse = true;
  }
  SparseMap& sparse = *Sparse();
  sparse.insert_or_assign(index, value);
  EsHeap::Get().Account(kSparseCost * sizeof(EsValue));
  const size_t end = size_t{sparse.rbegin()->first} + 1;
  // With 10 dense places, writes to 45 through 49 first collect in the map. The fifth makes 5 * 8
  // = 40 reach 50 - 10 = 40, and all five move into the vector.
  if (sparse.size() * kSparseCost >= end - dense_.size()) ExtendDense(end);
}

void EsElements::Reserve(size_t size) {
  if (size <= dense_.capacity()) return;
  dense_.reserve(std::max({size, kFirstCapacity, 2 * dense_.capacity()}));
  EsHeap::Get().Account(dense_.capacity() * sizeof(EsValue));
}

void EsElements::ExtendDense(size_t size) {
  Reserve(size);
  while (dense_.size() < size) dense_.push_back(EsValue::Absent());
  SparseMap* const sparse = Sparse();
  if (!sparse) return;
  // Keys are in rising order, so the loop ends at the first one that stays. Entries must leave the
  // map, as Find looks only in the dense part below its size.
  for (auto first = sparse->begin(); first != sparse->end() && first->first < size; first = sparse->erase(first))
    dense_[first->first] = first->second;
  if (sparse->empty()) DropSparse();
}

void EsElements::Remove(uint32_t index) {
  // Leaves a hole even at the last place; the dense size does not shrink.
  if (index < dense_.size()) dense_[index] = EsValue::Absent();
  if (SparseMap* sparse = Sparse(); sparse && sparse->erase(index) && sparse->empty()) DropSparse();
}

void EsElements::RemoveFrom(uint32_t first_index) {
  if (first_index < dense_.size()) dense_.resize(first_index);
  SparseMap* const sparse = Sparse();
  if (!sparse) return;
  sparse->erase(sparse->lower_bound(first_index), sparse->end());
  if (sparse->empty()) DropSparse();
}

std::vector<uint32_t> EsElements::Indexes() const {
  std::vector<uint32_t> indexes;
  for (uint32_t index = 0; index < dense_.size(); ++index)
    if (!dense_[index].IsAbsent()) indexes.push_back(index);
  // Map keys all lie past the dense part, so appending them keeps the order without a sort.
  if (const SparseMap* sparse = Sparse())
    for (const auto& [index, value] : *sparse) indexes.push_back(index);
  return indexes;
}

void EsElements::TraceValues(EsHeap& heap) const {
  const SparseMap* const sparse = Sparse();
  // Room inside the owner's cell is not counted here as outside memory.
  const size_t outside = dense_.IsInCell() ? 0 : dense_.capacity();
  heap.Account((outside + (sparse ? sparse->size() * kSparseCost : 0)) * sizeof(EsValue));
  heap.Mark(dense_.begin(), dense_.end());
  if (sparse)
    for (const auto& [index, value] : *sparse) heap.Mark(value);
}

}  // namespace torvi
