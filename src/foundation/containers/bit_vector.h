#pragma once

#include <cstdint>

#include "foundation/status.h"

namespace torvi {

/// A set of bit numbers, grown on demand in whole 32-bit words from the limited allocator. Bit i is bit (i mod 32)
/// of word i / 32.
class BitVector {
 public:
  BitVector() = default;
  BitVector(const BitVector&) = delete;
  BitVector& operator=(const BitVector&) = delete;
  ~BitVector();

  /// Makes room for bit `index`, the new bits cleared. STATUS_NO_MEMORY when the words cannot be had.
  Status Grow(int32_t index);
  /// Sets bits `first` to `last`, both included, growing first when `last` lies beyond the room.
  Status SetRange(int32_t first, int32_t last, bool value);
  /// False beyond the room.
  bool Get(int32_t index) const;
  /// The room in bits: -1 before the first growth.
  int32_t capacity() const { return capacity_; }

 private:
  int32_t capacity_ = -1;
  uint32_t* words_ = nullptr;
};

}  // namespace torvi
