#pragma once

#include <array>

#include "text/encodings/char_converter.h"
#include "text/encodings/encoding_table_manager.h"

namespace torvi {

/// Decodes a charset of one byte to a character.
class SingleByteDecoder final : public CharDecoder {
 public:
  /// The table has 256 entries, or 128 for the upper half. Without one, the charset is ISO 8859-1.
  SingleByteDecoder(std::string_view name, const EncodingTable& table);
  static bool IsUsable(const EncodingTable& table) { return table.WordCount() == 128 || table.WordCount() == 256; }

  ConvertResult Convert(std::string_view source, std::span<char16_t> destination) override;

 private:
  void DecodeByte(uint8_t byte) override { Emit(characters_[byte]); }

  std::array<char16_t, 256> characters_;
};

/// Encodes a charset of one byte to a character. Full-width ASCII is written as plain ASCII.
class SingleByteEncoder final : public CharEncoder {
 public:
  /// Characters below `limit` are their own bytes; the others are looked up in the reverse table.
  SingleByteEncoder(std::string_view name, char32_t limit, EncodingTable reverse_table = {})
      : CharEncoder(name), limit_(limit), table_(std::move(reverse_table)) {}

 private:
  bool EncodeCharacter(char32_t character) override;
  uint8_t LookupByte(char32_t character) const;

  char32_t limit_;
  EncodingTable table_;
};

}  // namespace torvi
