// The engine's strings. Their memory comes from the limited allocator, so growing one can raise.
#pragma once

#include <string>
#include <string_view>

namespace torvi {

using WideString = std::u16string;
using WideView = std::u16string_view;
using NarrowString = std::string;

inline constexpr char16_t kReplacementCharacter = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

/// Reads the character at `index` and steps past it. An unpaired surrogate is given as it is.
constexpr char32_t NextCodePoint(WideView text, size_t& index) {
  const char32_t unit = text[index++];
  if (!IsHighSurrogate(unit) || index == text.size() || !IsLowSurrogate(text[index])) return unit;
  return CombineSurrogates(unit, text[index++]);
}

void AppendCodePoint(WideString& text, char32_t code_point);
void AppendUtf8(NarrowString& text, char32_t code_point);

/// Broken sequences and unpaired surrogates become U+FFFD.
WideString FromUtf8(std::string_view bytes);
NarrowString ToUtf8(WideView text);

WideString FromLatin1(std::string_view bytes);
/// Characters beyond Latin-1 become '?'.
NarrowString ToLatin1(WideView text);

/// The decimal digits of a number.
WideString ToWideString(long long number);

/// Joins any mix of strings, views and single characters.
template <class... Pieces>
WideString Concat(const Pieces&... pieces) {
  WideString text;
  ((text += pieces), ...);
  return text;
}

/// Lets an unordered container keyed by WideString be searched with a WideView (with std::equal_to<>).
struct WideHash {
  using is_transparent = void;
  size_t operator()(WideView text) const { return std::hash<WideView>()(text); }
};

}  // namespace torvi
