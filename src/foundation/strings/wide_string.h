// The engine's strings. Their memory comes from the limited allocator, so growing one can raise.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace torvi {

using WideString = std::u16string;
using WideView = std::u16string_view;
using NarrowString = std::string;

inline constexpr char16_t kReplacementCharacter = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

void AppendCodePoint(WideString& text, char32_t code_point);
void AppendUtf8(NarrowString& text, char32_t code_point);

/// Broken sequences and unpaired surrogates become U+FFFD.
WideString FromUtf8(std::string_view bytes);
NarrowString ToUtf8(WideView text);

WideString FromLatin1(std::string_view bytes);
/// Characters beyond Latin-1 become '?'.
NarrowString ToLatin1(WideView text);

/// Copies of a text in the engine thread's one shared scratch buffer, for a caller that uses the result at once: the
/// next call by anyone overwrites it. A length of -1 reads to the terminator; null text gives null. The narrow form
/// keeps the low byte of at most 8191 units; the wide form widens at most 4095 bytes. Both are terminated.
const char* UniToLatin1Scratch(const char16_t* text, int length);
const char16_t* Latin1ToUniScratch(const char* text, int length);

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
