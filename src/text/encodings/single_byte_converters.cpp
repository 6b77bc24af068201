/*
 * Converts charsets of one byte to a character. Decoding indexes an array filled once from the
 * forward table; encoding tries the identity range, then full-width ASCII, then a binary search of
 * the reverse table.
 */
#include "text/encodings/single_byte_converters.h"

#include <algorithm>
#include <ranges>

namespace torvi {

SingleByteDecoder::SingleByteDecoder(std::string_view name, const EncodingTable& table) : CharDecoder(name) {
  // A table of 128 words leaves bytes below 128 as they are, one of 256 replaces them all, and an
  // unusable one replaces none.
  const size_t first_mapped = characters_.size() - (IsUsable(table) ? table.WordCount() : 0);
  for (size_t byte = 0; byte < characters_.size(); ++byte)
    characters_[byte] = byte < first_mapped ? static_cast<char16_t>(byte) : table.At(byte - first_mapped);
}

ConvertResult SingleByteDecoder::Convert(std::string_view source, std::span<char16_t> destination) {
  const size_t count = std::min(source.size(), destination.size());
  const char16_t* characters = characters_.data();
  const char* in = source.data();
  char16_t* out = destination.data();
#pragma GCC unroll 8
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  for (size_t i = 0; i < count; ++i) out[i] = characters[static_cast<uint8_t>(in[i])];
  return {count, count};
}

bool SingleByteEncoder::EncodeCharacter(char32_t character) {
  if (character < limit_) {
    Emit(character);
  } else if (character >= 0xFF00 && character <= 0xFF5E) {
    // U+FF21 gives 0x21 + 0x20 = 0x41, "A".
    Emit(character - 0xFF00 + ' ');
  } else if (const uint8_t byte = LookupByte(character)) {
    Emit(byte);
  } else {
    return false;
  }
  return true;
}

// Entries must be sorted by character. A result of 0 means there is none.
uint8_t SingleByteEncoder::LookupByte(char32_t character) const {
  constexpr size_t kEntrySize = 3;  // The character, then its byte.
  const auto entries = std::views::iota(size_t{0}, table_.Bytes().size() / kEntrySize);
  const auto character_of = [&](size_t entry) -> char32_t { return table_.WordAtOffset(entry * kEntrySize); };
  const auto found = std::ranges::lower_bound(entries, character, {}, character_of);
  if (found == entries.end() || character_of(*found) != character) return 0;
  return static_cast<uint8_t>(table_.Bytes()[*found * kEntrySize + 2]);
}

}  // namespace torvi
