#include "script/objects/es_elements.h"

namespace torvi {
namespace {

constexpr size_t kFirstCapacity = 4;
constexpr size_t kMaxGap = 32;
/// A map entry costs about as much as this many places of the vector.
constexpr size_t kSparseCost = 8;

}  // namespace

EsValue* EsElements::FindSparse(uint32_t index) {
  const auto found = sparse_->find(index);
  return found == sparse_->end() ? nullptr : &found->second;
}

void EsElements::Put(uint32_t index, EsValue value) {
  if (index >= dense_.size() && index - dense_.size() <= kMaxGap) ExtendDense(size_t{index} + 1);
  if (index < dense_.size()) {
    dense_[index] = value;
    return;
  }
  if (!sparse_) sparse_ = std::make_unique<std::map<uint32_t, EsValue>>();
  sparse_->insert_or_assign(index, value);
  EsHeap::Get().Account(kSparseCost * sizeof(EsValue));
  const size_t end = size_t{sparse_->rbegin()->first} + 1;
  if (sparse_->size() * kSparseCost >= end - dense_.size()) ExtendDense(end);
}

void EsElements::Reserve(size_t size) {
  if (size <= dense_.capacity()) return;
  dense_.reserve(std::max({size, kFirstCapacity, 2 * dense_.capacity()}));
  EsHeap::Get().Account(dense_.capacity() * sizeof(EsValue));
}

void EsElements::ExtendDense(size_t size) {
  Reserve(size);
  while (dense_.size() < size) dense_.push_back(EsValue::Absent());
  if (!sparse_) return;
  for (auto first = sparse_->begin(); first != sparse_->end() && first->first < size; first = sparse_->erase(first))
    dense_[first->first] = first->second;
  if (sparse_->empty()) sparse_.reset();
}

void EsElements::Remove(uint32_t index) {
  if (index < dense_.size()) dense_[index] = EsValue::Absent();
  if (sparse_ && sparse_->erase(index) && sparse_->empty()) sparse_.reset();
}

void EsElements::RemoveFrom(uint32_t first_index) {
  if (first_index < dense_.size()) dense_.resize(first_index);
  if (!sparse_) return;
  sparse_->erase(sparse_->lower_bound(first_index), sparse_->end());
  if (sparse_->empty()) sparse_.reset();
}

std::vector<uint32_t> EsElements::Indexes() const {
  std::vector<uint32_t> indexes;
  for (uint32_t index = 0; index < dense_.size(); ++index)
    if (!dense_[index].IsAbsent()) indexes.push_back(index);
  if (sparse_)
    for (const auto& [index, value] : *sparse_) indexes.push_back(index);
  return indexes;
}

void EsElements::TraceValues(EsHeap& heap) const {
  heap.Account((dense_.capacity() + (sparse_ ? sparse_->size() * kSparseCost : 0)) * sizeof(EsValue));
  for (const EsValue value : dense_) heap.Mark(value);
  if (sparse_)
    for (const auto& [index, value] : *sparse_) heap.Mark(value);
}

}  // namespace torvi
