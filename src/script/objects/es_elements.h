#pragma once

#include <map>
#include <memory>

#include "script/heap/es_heap.h"

namespace torvi {

/// An object's elements from index 0, holes included, as a vector that takes one pointer in its holder: the count,
/// the room and the map of the elements far beyond lie in front of the values, so that an object without elements
/// costs no more. Grows by doubling, as a vector does.
class EsDenseElements {
 public:
  using value_type = EsValue;
  using iterator = EsValue*;
  using const_iterator = const EsValue*;

  EsDenseElements() = default;
  EsDenseElements(const EsDenseElements&) = delete;
  EsDenseElements& operator=(const EsDenseElements&) = delete;
  /// Most objects have no elements, and every dead one is destroyed in the sweep.
  ~EsDenseElements() {
    if (block_) Release();
  }

  size_t size() const { return block_ ? block_->size : 0; }
  size_t capacity() const { return block_ ? block_->capacity : 0; }
  bool empty() const { return size() == 0; }
  EsValue* data() { return block_ ? block_->Values() : nullptr; }
  const EsValue* data() const { return block_ ? block_->Values() : nullptr; }
  EsValue* begin() { return data(); }
  EsValue* end() { return data() + size(); }
  const EsValue* begin() const { return data(); }
  const EsValue* end() const { return data() + size(); }
  EsValue& operator[](size_t index) { return block_->Values()[index]; }
  const EsValue& operator[](size_t index) const { return block_->Values()[index]; }
  /// Null past the end.
  EsValue* At(size_t index) {
    Block* const block = block_;
    return block && index < block->size ? block->Values() + index : nullptr;
  }
  EsValue& front() { return block_->Values()[0]; }
  EsValue& back() { return block_->Values()[block_->size - 1]; }

  /// The bytes of a block with room for `capacity` values in its owner's cell.
  static constexpr size_t InCellBytes(size_t capacity) { return sizeof(Block) + capacity * sizeof(EsValue); }
  /// Places the first values in the owner's cell, with InCellBytes(capacity) at `room`; before there are any.
  void PlaceInCell(void* room, size_t capacity);
  bool IsInCell() const { return block_ && block_->in_cell; }

  void reserve(size_t wanted);
  void resize(size_t size, EsValue filler = EsValue::Absent());
  void push_back(EsValue value) {
    if (size() == capacity()) Grow(size() + 1);
    block_->Values()[block_->size++] = value;
  }
  void pop_back() { --block_->size; }
  /// The values may lie in these elements.
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    Assign(std::to_address(first), std::to_address(first) + (last - first));
  }
  template <class Iterator>
  void insert(const EsValue* position, Iterator first, Iterator last) {
    Insert(position, std::to_address(first), std::to_address(first) + (last - first));
  }
  void erase(const EsValue* position) { erase(position, position + 1); }
  void erase(const EsValue* first, const EsValue* last);

 private:
  friend class EsElements;
  /// The count and the room lie in front of the values, and the map of the elements far beyond, which few arrays
  /// have, behind the room.
  struct Block {
    uint32_t size;
    uint32_t capacity : 30;
    uint32_t has_sparse : 1;
    uint32_t in_cell : 1;  ///< The block lies in its owner's cell, which frees it.

    EsValue* Values() { return reinterpret_cast<EsValue*>(this + 1); }
    std::map<uint32_t, EsValue>* Sparse() { return has_sparse ? SparsePlace() : nullptr; }
    std::map<uint32_t, EsValue>*& SparsePlace() {
      return *reinterpret_cast<std::map<uint32_t, EsValue>**>(Values() + capacity);
    }
  };

  /// Makes room for at least `wanted`, and at least doubles the capacity, so that appending one at a time stays
  /// linear.
  void Grow(size_t wanted);
  void Release();
  /// With room behind the values for the map of far elements when `with_sparse` or when there is one.
  void MoveTo(size_t capacity, bool with_sparse = false);
  void Assign(const EsValue* first, const EsValue* last);
  void Insert(const EsValue* position, const EsValue* first, const EsValue* last);

  Block* block_ = nullptr;
};

/// An object's properties with array indexes: a vector from 0 with holes in it, and a map for those far beyond.
class EsElements {
 public:
  /// Good until the next change.
  EsValue* Find(uint32_t index) {
    if (index < dense_.size()) return dense_[index].IsAbsent() ? nullptr : &dense_[index];
    return Sparse() ? FindSparse(index) : nullptr;
  }
  void Put(uint32_t index, EsValue value) {
    // Most writes land on an element that is there or just past the last, where there is room.
    const size_t size = dense_.size();
    if (index < size) {
      dense_[index] = value;
    } else if (index == size && size < dense_.capacity() && !Sparse()) {
      dense_.push_back(value);
    } else {
      PutBeyond(index, value);
    }
  }
  /// Makes room for the dense part to grow to `size` without moving.
  void Reserve(size_t size);
  /// Makes room in the owner's cell for the first `capacity` values; before there are any.
  void PlaceInCell(void* room, size_t capacity) { dense_.PlaceInCell(room, capacity); }
  void Remove(uint32_t index);
  void RemoveFrom(uint32_t first_index);

  bool IsEmpty() const { return dense_.empty() && !Sparse(); }
  bool IsDense() const { return !Sparse(); }
  /// Holes are EsValue::Absent().
  EsDenseElements& Dense() { return dense_; }
  /// In rising order.
  std::vector<uint32_t> Indexes() const;

  void Trace(EsHeap& heap) const {
    // Most objects have no indexed properties.
    if (dense_.block_) TraceValues(heap);
  }

 private:
  using SparseMap = std::map<uint32_t, EsValue>;

  SparseMap* Sparse() const { return dense_.block_ ? dense_.block_->Sparse() : nullptr; }
  void PutBeyond(uint32_t index, EsValue value);
  void DropSparse();
  void TraceValues(EsHeap& heap) const;
  EsValue* FindSparse(uint32_t index);
  void ExtendDense(size_t size);

  EsDenseElements dense_;
};

}  // namespace torvi
