/*
 * Moves bytes and fixed-width integers between streams through their ReadData and WriteData calls.
 * Skip shares the copy loop by giving it a target whose WriteData ignores its input. Integers pass
 * through a stack buffer, where the field's top bit can be exchanged for `kFlag` in the value.
 */
#include "foundation/streams/data_stream.h"

#include <algorithm>
#include <array>

namespace torvi {
namespace {

using Field = std::array<uint8_t, UINT8_MAX>;
constexpr uint8_t kTopBit = 0x80;

// The field must not be empty, since front() and back() are undefined on an empty span.
uint8_t& MostSignificantByte(std::span<uint8_t> field, ByteOrder order) {
  return order == ByteOrder::BigEndian ? field.front() : field.back();
}

/// What passes through may be a secret.
struct CopyBlock {
  static constexpr size_t kSize = 8192;

  ~CopyBlock() { WipeMemory(bytes.data(), used); }
  std::array<uint8_t, kSize> bytes;
  size_t used = 0;
};

}  // namespace

size_t DataStream::ReadData(std::span<uint8_t>, ReadMode) { return 0; }

void DataStream::Skip(size_t count) {
  DataStream nowhere;
  DataStreamCopyData(nowhere, *this, count);
}

size_t DataStreamCopyData(DataStream& target, DataStream& source, size_t maximum) {
  CopyBlock block;
  size_t copied = 0;
  while (copied < maximum) {
    const size_t count = source.ReadData({block.bytes.data(), std::min(block.bytes.size(), maximum - copied)});
    if (count == 0) break;
    // Keeps the largest count, not the last: after reads of 8192 and 100 bytes the destructor must
    // still wipe 8192.
    block.used = std::max(block.used, count);
    target.WriteData({block.bytes.data(), count});
    copied += count;
  }
  return copied;
}

void WriteIntegerToStream(uint64_t value, IntegerFormat format, DataStream& target) {
  if (format.width == 0) return;
  const bool flagged = format.top_bit_flag && (value & IntegerFormat::kFlag);
  if (flagged) value ^= IntegerFormat::kFlag;
  // With the flag, a width of 2 leaves 15 bits: 0x80000005 is cut to 5, fits, and goes out as 80
  // 05 in big-endian order. Widths that give 64 bits skip the shift, which would be undefined.
  const unsigned bits = format.width * 8 - format.top_bit_flag;
  if (bits < 64 && value >> bits != 0) RaiseError(STATUS_BAD_ARGUMENT);
  Field storage;
  const std::span field(storage.data(), format.width);
  EncodeInteger(value, field, format.order);
  if (flagged) MostSignificantByte(field, format.order) |= kTopBit;
  target.WriteData(field);
}

bool ReadIntegerFromStream(DataStream& source, uint64_t& value, IntegerFormat format, bool peek) {
  Field storage;
  const std::span field(storage.data(), format.width);
  // A short field stays in the source and `value` stays untouched, so the caller can try again
  // later.
  if (source.ReadData(field, peek ? ReadMode::Peek : ReadMode::ConsumeIfWhole) < field.size()) return false;
  const bool flagged = format.top_bit_flag && !field.empty() && (MostSignificantByte(field, format.order) & kTopBit);
  if (flagged) MostSignificantByte(field, format.order) ^= kTopBit;
  value = DecodeInteger(field, format.order) | (flagged ? IntegerFormat::kFlag : 0);
  return true;
}

bool ReadIntegerFromStream(DataStream& source, uint32_t& value, IntegerFormat format, bool peek) {
  uint64_t wide = 0;
  if (!ReadIntegerFromStream(source, wide, format, peek)) return false;
  value = static_cast<uint32_t>(wide);
  return true;
}

}  // namespace torvi
