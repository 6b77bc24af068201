#pragma once

#include <map>

#include "script/heap/es_heap.h"

namespace torvi {

/// An object's properties with array indexes: a vector from 0 with holes in it, and a map for those far beyond.
class EsElements {
 public:
  /// Good until the next change.
  EsValue* Find(uint32_t index) {
    if (index < dense_.size()) return dense_[index].IsAbsent() ? nullptr : &dense_[index];
    return sparse_ ? FindSparse(index) : nullptr;
  }
  void Put(uint32_t index, EsValue value);
  /// Makes room for the dense part to grow to `size` without moving.
  void Reserve(size_t size);
  void Remove(uint32_t index);
  void RemoveFrom(uint32_t first_index);

  bool IsEmpty() const { return dense_.empty() && !sparse_; }
  bool IsDense() const { return !sparse_; }
  /// Holes are EsValue::Absent().
  std::vector<EsValue>& Dense() { return dense_; }
  /// In rising order.
  std::vector<uint32_t> Indexes() const;

  void Trace(EsHeap& heap) const {
    // Most objects have no indexed properties.
    if (dense_.capacity() != 0 || sparse_) TraceValues(heap);
  }

 private:
  void TraceValues(EsHeap& heap) const;
  EsValue* FindSparse(uint32_t index);
  void ExtendDense(size_t size);

  std::vector<EsValue> dense_;
  std::unique_ptr<std::map<uint32_t, EsValue>> sparse_;
};

}  // namespace torvi
