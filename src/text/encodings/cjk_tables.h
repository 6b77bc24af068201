#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/encodings/encoding_table_manager.h"

namespace torvi {

/// A position that no table has.
inline constexpr size_t kNoPosition = SIZE_MAX;

constexpr bool InRange(uint32_t value, uint32_t first, uint32_t last) { return value >= first && value <= last; }
/// A row or cell byte of a 94 × 94 set, in its 7-bit and in its EUC form.
constexpr bool IsGraphicByte(uint32_t byte) { return InRange(byte, 0x21, 0x7E); }
constexpr bool IsEucByte(uint32_t byte) { return InRange(byte, 0xA1, 0xFE); }
inline constexpr uint16_t kEucBits = 0x8080;

inline constexpr char kShiftOut = 0x0E;
inline constexpr char kShiftIn = 0x0F;
inline constexpr char kEscape = 0x1B;
inline constexpr uint8_t kSingleShift2 = 0x8E;
inline constexpr uint8_t kSingleShift3 = 0x8F;

// The four-byte sequences of GB 18030, counted from 0.
inline constexpr uint32_t kGb18030LastBmpIndex = 39419;
inline constexpr uint32_t kGb18030FirstSupplementaryIndex = 189000;

// Where a pair of bytes lies in each forward table; kNoPosition for a pair that the charset does not allow.
size_t JisPosition(uint8_t row, uint8_t cell);
size_t CnsPosition(int plane, uint8_t row, uint8_t cell);
size_t GbkPosition(uint8_t lead, uint8_t trail);
size_t Big5Position(uint8_t lead, uint8_t trail);
size_t KscPosition(uint8_t lead, uint8_t trail);

/// Whether Big5-HKSCS takes a code from plain Big5.
constexpr bool IsSharedWithBig5(uint32_t code) {
  return InRange(code, 0xA100, 0xC6A0) || InRange(code, 0xC900, 0xF9D5);
}

/// A table that a converter cannot do without. Raises STATUS_NOT_FOUND when it is missing.
EncodingTable RequireTable(std::string_view name);

/// The way from characters to the codes of a double-byte set.
class ReverseTable {
 public:
  /// `stem` is the name of the two tables without their final "-1" and "-2".
  explicit ReverseTable(std::string_view stem);

  /// The two bytes as lead × 256 + trail, or 0. A CNS code is plane × 16384 + row × 128 + cell.
  uint16_t Find(char32_t character) const;

 private:
  char32_t block_start_;
  EncodingTable block_;
  EncodingTable others_;
};

/// True when a reverse table of this lower-case name is laid out for a double-byte set.
bool IsDoubleByteTableName(std::string_view name);

/// Builds the reverse table `name` from its forward table and the table "zz-revbuild". Empty when they do not fit.
NarrowString BuildReverseTable(std::string_view name, const EncodingTable& forward, std::string_view instructions);

}  // namespace torvi
