#pragma once

#include <memory>
#include <string_view>

#include "text/encodings/char_converter.h"
#include "text/encodings/cjk_tables.h"

namespace torvi {

// Each takes a canonical name and gives null for a charset of another language. They raise STATUS_NOT_FOUND when
// a table is missing.
std::unique_ptr<CharDecoder> CreateJapaneseDecoder(std::string_view name);
std::unique_ptr<CharEncoder> CreateJapaneseEncoder(std::string_view name);
std::unique_ptr<CharDecoder> CreateChineseOrKoreanDecoder(std::string_view name);
std::unique_ptr<CharEncoder> CreateChineseOrKoreanEncoder(std::string_view name);

/// Base of the decoders for sequences of several bytes.
class MultiByteDecoder : public CharDecoder {
 protected:
  using CharDecoder::CharDecoder;

  /// Ends a sequence at `last_byte` with the value of a table. When the sequence is bad, an ASCII byte is read again
  /// on its own, so that a stray lead byte cannot swallow a quote or a bracket. The state must already be cleared.
  void EndSequence(char32_t value, uint8_t last_byte) {
    if (value != EncodingTable::kUnmapped) return Emit(value);
    EmitInvalid();
    if (last_byte < 0x7F) DecodeByte(last_byte);
  }

  /// Ends an unknown escape sequence. A byte that could not be its final one is read again.
  void RejectEscape(uint8_t byte) {
    EmitInvalid();
    if (!InRange(byte, 0x40, 0x7E)) DecodeByte(byte);
  }
};

}  // namespace torvi
