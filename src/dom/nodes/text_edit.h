// Edits of the data of text, comment and processing-instruction nodes. Offsets and counts are UTF-16 units.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A part of a text that a script named.
struct TextSpan {
  size_t offset;
  size_t count;
};

/// Checks an offset and a count as a script gave them, in the order offset < 0, offset > length, count < 0; null
/// for any of those. Fractions are cut toward zero, and the count is limited to what follows the offset.
std::optional<TextSpan> CheckTextSpan(double offset, double count, size_t length);
/// The same for an offset alone.
std::optional<size_t> CheckTextOffset(double offset, size_t length);

/// The text with `count` units at `offset` replaced by `inserted`.
WideString SpliceText(WideView text, TextSpan span, WideView inserted);

}  // namespace torvi
