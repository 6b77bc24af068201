/*
 * Stores bits in an array of 32-bit words that only grows. SetRange calls Grow when its last bit
 * lies beyond the room, and Get answers without growing.
 */
#include "foundation/containers/bit_vector.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/memory/allocator.h"

namespace torvi {
namespace {

constexpr int32_t kWordBits = 32;

}  // namespace

BitVector::~BitVector() { AllocatorFree(words_); }

// Index 31 needs 32 bits and index 32 needs 64. The upper limit keeps `index + kWordBits` from
// overflowing. The old words are freed only after the new block is filled, so a refused allocation
// leaves the set as it was.
Status BitVector::Grow(int32_t index) {
  if (index < 0) return STATUS_BAD_ARGUMENT;
  if (index > std::numeric_limits<int32_t>::max() - kWordBits) return STATUS_NO_MEMORY;
  const int32_t have = std::max(capacity_, 0);
  const int32_t needed = (index + kWordBits) / kWordBits * kWordBits;
  if (needed <= have) return STATUS_OK;
  const size_t old_bytes = static_cast<size_t>(have) / 8;
  const size_t new_bytes = static_cast<size_t>(needed) / 8;
  auto* grown = static_cast<uint32_t*>(AllocatorMalloc(new_bytes));
  if (!grown) return STATUS_NO_MEMORY;
  if (old_bytes > 0) std::memcpy(grown, words_, old_bytes);
  std::memset(reinterpret_cast<unsigned char*>(grown) + old_bytes, 0, new_bytes - old_bytes);
  AllocatorFree(words_);
  words_ = grown;
  capacity_ = needed;
  return STATUS_OK;
}

Status BitVector::SetRange(int32_t first, int32_t last, bool value) {
  // A range that ends before it starts is empty and succeeds without growing.
  if (first < 0 || last < first) return first < 0 ? STATUS_BAD_ARGUMENT : STATUS_OK;
  if (last >= capacity_) RETURN_IF_ERROR(Grow(last));
  const auto set_bit = [&](int32_t bit) {
    const uint32_t mask = 1u << (bit % kWordBits);
    uint32_t& word = words_[bit / kWordBits];
    word = value ? word | mask : word & ~mask;
  };
  // For bits 30 to 70, bits 30 and 31 are set singly, word 1 is written whole, and bits 64 to 70
  // are set singly.
  int32_t bit = first;
  for (; bit <= last && bit % kWordBits != 0; ++bit) set_bit(bit);
  // Whole words in the middle, while a word ends at or before `last`.
  for (; last - bit >= kWordBits - 1; bit += kWordBits) words_[bit / kWordBits] = value ? ~0u : 0u;
  for (; bit <= last; ++bit) set_bit(bit);
  return STATUS_OK;
}

bool BitVector::Get(int32_t index) const {
  // The initial capacity of -1 refuses every index, so null `words_` is not read.
  if (index < 0 || index >= capacity_) return false;
  return (words_[index / kWordBits] >> (index % kWordBits) & 1u) != 0;
}

}  // namespace torvi
