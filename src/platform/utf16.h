// Text is UTF-16: a character beyond U+FFFF is a high surrogate followed by a low one.
#pragma once

#include <cstddef>
#include <string_view>

namespace torvi {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

/// Reads the character at `index` and steps past it. An unpaired surrogate is given as it is.
constexpr char32_t NextCodePoint(std::u16string_view text, size_t& index) {
  const char32_t unit = text[index++];
  if (!IsHighSurrogate(unit) || index == text.size() || !IsLowSurrogate(text[index])) return unit;
  return CombineSurrogates(unit, text[index++]);
}

}  // namespace torvi
