#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "foundation/memory/allocator.h"

namespace torvi {

/// A vector of plain records for lists that grow very long, such as the lines of a long text. It grows by an eighth
/// at a time through the allocator's realloc, which changes a large block's mapping instead of copying it, so that the
/// list never stands in memory twice and its spare room stays small. A refusal throws std::bad_alloc, as `new` does.
template <class T>
class LargeVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeVector() = default;
  LargeVector(const LargeVector&) = delete;
  LargeVector& operator=(const LargeVector&) = delete;
  LargeVector(LargeVector&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  LargeVector& operator=(LargeVector&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~LargeVector() { AllocatorFree(data_); }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  operator std::span<T>() { return {data_, size_}; }
  operator std::span<const T>() const { return {data_, size_}; }

  void push_back(const T& value) {
    if (size_ == capacity_) Resize(capacity_ + std::max<size_t>(capacity_ / 8, 16));
    data_[size_++] = value;
  }
  /// Keeps the room, for a list that is filled again.
  void clear() { size_ = 0; }
  void reserve(size_t wanted) {
    if (wanted > capacity_) Resize(wanted);
  }
  void shrink_to_fit() {
    if (size_ == capacity_) return;
    if (size_ == 0 || size_ * sizeof(T) >= kMovedWhenShrinking) return Resize(size_);
    // Realloc keeps a block that loses less than half, so a short list moves to one of its own size. Without room
    // for it, the list keeps its spare room.
    void* fitted = AllocatorMalloc(size_ * sizeof(T));
    if (!fitted) return;
    std::memcpy(fitted, data_, size_ * sizeof(T));
    AllocatorFree(std::exchange(data_, static_cast<T*>(fitted)));
    capacity_ = size_;
  }

 private:
  /// Below this a list that shrinks is copied; above it, realloc may shrink the block in place.
  static constexpr size_t kMovedWhenShrinking = 64 * 1024;
  static constexpr size_t kMaxSize = std::min<size_t>(UINT32_MAX, PTRDIFF_MAX / sizeof(T));

  void Resize(size_t capacity) {
    if (capacity == 0) {
      AllocatorFree(std::exchange(data_, nullptr));
      capacity_ = 0;
      return;
    }
    if (capacity > kMaxSize) throw std::bad_alloc();
    void* grown = AllocatorRealloc(data_, capacity * sizeof(T));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = static_cast<uint32_t>(capacity);
  }

  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace torvi
