#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace torvi {

/// Sample `index` of a row packed at 1, 2, 4 or 8 bits, most significant first.
inline uint8_t PackedSample(const uint8_t* row, size_t index, int bits) {
  const size_t position = index * bits;
  return (row[position / 8] >> (8 - bits - position % 8)) & ((1 << bits) - 1);
}

/// A cursor over the bytes offered to a decoder. Offsets count from the cursor; callers check `Has` before they read.
class DecoderInput {
 public:
  explicit DecoderInput(std::span<const uint8_t> bytes, bool more = true) : bytes_(bytes), more_(more) {}

  size_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  bool Has(uint64_t count) const { return count <= bytes_.size(); }
  /// Whether further bytes may follow these.
  bool more() const { return more_; }

  uint8_t operator[](size_t offset) const { return bytes_[offset]; }
  uint16_t Little16(size_t offset) const { return bytes_[offset] | bytes_[offset + 1] << 8; }
  uint32_t Little32(size_t offset) const { return Little16(offset) | uint32_t{Little16(offset + 2)} << 16; }
  uint16_t Big16(size_t offset) const { return bytes_[offset] << 8 | bytes_[offset + 1]; }
  uint32_t Big32(size_t offset) const { return uint32_t{Big16(offset)} << 16 | Big16(offset + 2); }

  bool Matches(size_t offset, std::string_view text) const {
    return Has(offset + text.size()) && std::equal(text.begin(), text.end(), bytes_.begin() + offset,
                                                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
  }

  void Skip(size_t count) { bytes_ = bytes_.subspan(count); }
  std::span<const uint8_t> Take(size_t count) {
    const auto taken = bytes_.first(count);
    Skip(count);
    return taken;
  }
  /// Skips as much of `pending` as is here and deducts it; true when nothing remains to be skipped.
  bool SkipPending(uint64_t& pending) {
    const auto count = static_cast<size_t>(std::min<uint64_t>(pending, size()));
    Skip(count);
    pending -= count;
    return pending == 0;
  }

 private:
  std::span<const uint8_t> bytes_;
  bool more_;
};

}  // namespace torvi
