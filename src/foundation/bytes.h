#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace torvi {

using ByteView = std::span<const uint8_t>;
using ByteVector = std::vector<uint8_t>;

inline ByteView AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

enum class ByteOrder : uint8_t { BigEndian, LittleEndian };

/// The number that `bytes` spell; of more than eight, the least significant remain.
constexpr uint64_t DecodeInteger(ByteView bytes, ByteOrder order = ByteOrder::BigEndian) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    value = value << 8 | bytes[order == ByteOrder::BigEndian ? i : bytes.size() - 1 - i];
  }
  return value;
}

/// Fills all of `bytes` with the low bytes of `value`.
constexpr void EncodeInteger(uint64_t value, std::span<uint8_t> bytes, ByteOrder order = ByteOrder::BigEndian) {
  for (size_t i = 0; i < bytes.size(); ++i, value >>= 8) {
    bytes[order == ByteOrder::BigEndian ? bytes.size() - 1 - i : i] = static_cast<uint8_t>(value);
  }
}

constexpr uint16_t ByteSwap16(uint16_t value) { return __builtin_bswap16(value); }
constexpr uint32_t ByteSwap32(uint32_t value) { return __builtin_bswap32(value); }

/// Zeroes memory that held a secret, in a way that the optimiser cannot drop.
void WipeMemory(void* memory, size_t size);

/// Zeroes the whole buffer of a string or vector and leaves it empty.
template <typename Container>
void Wipe(Container& container) {
  container.resize(container.capacity());
  WipeMemory(container.data(), container.size() * sizeof(*container.data()));
  container.clear();
}

}  // namespace torvi
