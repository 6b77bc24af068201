/*
 * Lays out a text in a single block: the length, the joined pieces, then a zero.
 */
#include "document/tree/packed_text.h"

#include <algorithm>

namespace torvi {

PackedText::PackedText(std::initializer_list<WideView> pieces) {
  uint32_t length = 0;
  for (WideView piece : pieces) length += static_cast<uint32_t>(piece.size());
  // An empty text allocates nothing; view() takes the null block as empty.
  if (length == 0) return;
  block_ = std::make_unique_for_overwrite<char16_t[]>(kHeaderUnits + length + 1);
  std::memcpy(block_.get(), &length, sizeof length);
  char16_t* end = block_.get() + kHeaderUnits;
  for (WideView piece : pieces) end = std::ranges::copy(piece, end).out;
  *end = 0;
}

}  // namespace torvi
