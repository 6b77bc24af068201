/*
 * Holds a list in a single heap block, a small header followed by the elements, and represents an
 * empty list without a block by a null pointer. push_back grows through reserve, which moves the
 * elements to a larger block and releases the old one. Growing therefore invalidates pointers and
 * iterators, while erase works within the block.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace torvi {

/// A vector that takes one pointer in its holder: the size and the capacity lie in front of the elements. For the
/// small lists that each of many objects holds, most of them empty.
template <class T>
class CompactVector {
  static_assert(std::is_nothrow_move_constructible_v<T>, "growing moves the elements and must not fail half-way");

 public:
  CompactVector() = default;
  CompactVector(CompactVector&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CompactVector& operator=(CompactVector&& other) noexcept {
    // The temporary takes the other block and, after the swap, frees the old one. Moving a vector
    // to itself keeps its elements.
    CompactVector(std::move(other)).Swap(*this);
    return *this;
  }
  ~CompactVector() { Release(); }

  size_t size() const { return block_ ? block_->size : 0; }
  size_t capacity() const { return block_ ? block_->capacity : 0; }
  bool empty() const { return size() == 0; }
  T* data() { return block_ ? block_->Elements() : nullptr; }
  const T* data() const { return block_ ? block_->Elements() : nullptr; }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](size_t index) { return data()[index]; }
  const T& operator[](size_t index) const { return data()[index]; }

  void reserve(size_t wanted) {
    if (wanted <= capacity()) return;
    if (wanted > kMaxSize) throw std::length_error("CompactVector");
    // Allocation comes before any change, so if it throws the vector is untouched.
    Block* grown = Block::Make(static_cast<uint32_t>(wanted));
    if (block_) {
      std::uninitialized_move(begin(), end(), grown->Elements());
      // The size must be copied before Release, which reads the old block's size to destroy the
      // moved-from elements and then frees it.
      grown->size = block_->size;
      Release();
    }
    block_ = grown;
  }

  /// Frees the elements and their room.
  void clear() { Release(); }

  // Taking `value` by value lets a caller push an element of this same vector: the copy exists
  // before growing frees the old block.
  T& push_back(T value) {
    if (size() == capacity()) {
      if (size() == kMaxSize) throw std::length_error("CompactVector");
      // Room goes 0, 1, 2, 4, 8; from half the maximum on it jumps to the maximum, so doubling
      // cannot pass it.
      reserve(size() < kMaxSize / 2 ? std::max<size_t>(2 * size(), 1) : kMaxSize);
    }
    T* slot = std::construct_at(end(), std::move(value));
    ++block_->size;
    return *slot;
  }

  /// Moves the elements behind `position` forward by one; gives what now stands there.
  T* erase(const T* position) {
    // `position` must point at an element, not at end(). Erasing b from a, b, c, d moves c and d
    // forward and destroys the left-over last slot; the capacity stays.
    T* const slot = begin() + (position - begin());
    std::move(slot + 1, end(), slot);
    std::destroy_at(end() - 1);
    --block_->size;
    return slot;
  }

 private:
  struct Block {
    static Block* Make(uint32_t capacity) {
      void* memory = ::operator new(sizeof(Block) + capacity * sizeof(T));
      return new (memory) Block{0, capacity};
    }
    T* Elements() { return std::launder(reinterpret_cast<T*>(this + 1)); }

    uint32_t size;
    uint32_t capacity;
  };
  // The elements start right behind the header, so its size must be a multiple of their alignment,
  // and plain `operator new` must align the block well enough.
  static_assert(sizeof(Block) % alignof(T) == 0 && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  // Both bounds matter: the counts must fit in 32 bits, and the byte size computed in Make must
  // not wrap.
  static constexpr size_t kMaxSize = std::min<size_t>(std::numeric_limits<uint32_t>::max(),
                                                      (std::numeric_limits<size_t>::max() - sizeof(Block)) / sizeof(T));

  void Swap(CompactVector& other) noexcept { std::swap(block_, other.block_); }
  void Release() {
    if (!block_) return;
    std::destroy(begin(), end());
    ::operator delete(block_);
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

}  // namespace torvi
