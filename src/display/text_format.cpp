/*
 * Turns a text into the characters to draw: plain text passes through untouched, other text is
 * shaped, filtered, changed in case, mirrored and, if it runs from right to left, reversed in the
 * caller's buffer. The result can point into that buffer, so it is valid only until the buffer
 * changes.
 */
#include "display/text_format.h"

#include <algorithm>

#include "foundation/unicode/character_class.h"
#include "text/bidi/bidi_category.h"
#include "text/unicode/shaping.h"

namespace torvi {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;

bool IsInvisibleControl(char16_t c) {
  constexpr char16_t kLeftToRightMark = 0x200E;
  constexpr char16_t kRightToLeftMark = 0x200F;
  constexpr char16_t kByteOrderMark = 0xFEFF;
  // The codes looked for start here, so lower characters need no category lookup.
  if (c < kLeftToRightMark) return false;
  return c <= kRightToLeftMark || c == kByteOrderMark || IsExplicitBidiCode(UnicodeBidiCategory(c));
}

void ReverseKeepingSurrogatePairs(WideString& text) {
  std::ranges::reverse(text);
  // Reversal turns a high and low surrogate into low and high; the swap restores the pair, and the
  // extra step moves past it.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (!IsLowSurrogate(text[i]) || !IsHighSurrogate(text[i + 1])) continue;
    std::swap(text[i], text[i + 1]);
    ++i;
  }
}

}  // namespace

WideView PrepareTextForDisplay(WideView text, Flags<TextFormat> format, WideString& buffer) {
  using enum TextFormat;
  const bool is_plain = std::ranges::all_of(text, [](char16_t c) { return c < kNoBreakSpace; });
  if (is_plain && !format.Has({Capitalize, Uppercase, Lowercase, RightToLeft})) return text;

  // Shaping depends on neighbouring letters, so it comes before anything is dropped or reversed.
  const WideString shaped = NeedsComplexShaping(text) ? ShapeComplexText(text) : WideString();
  buffer.clear();
  bool starts_word = format.Has(StartsWord);
  for (char16_t c : shaped.empty() ? text : WideView(shaped)) {
    if (IsInvisibleControl(c)) continue;
    if (c == kNoBreakSpace) c = u' ';
    if (format.Has(Uppercase) || (starts_word && format.Has(Capitalize))) {
      c = UnicodeToUpper(c);
    } else if (format.Has(Lowercase)) {
      c = UnicodeToLower(c);
    }
    // Dropped controls do not get here, so a mark between a space and a letter leaves the letter
    // at the start of its word.
    starts_word = UniIsSpace(c);
    if (format.Has(RightToLeft) && HasMirrorCharacter(c)) c = MirrorCharacter(c);
    buffer.push_back(c);
  }
  if (format.Has(RightToLeft) && !format.Has(VisualOrder)) ReverseKeepingSurrogatePairs(buffer);
  return buffer;
}

size_t CaseRunLength(WideView text) {
  // An empty text gives 0, as `front` is read only when there is a character to test. `ABc` gives
  // 2.
  const auto end = std::ranges::find_if(text, [&](char16_t c) { return UniIsUpper(c) != UniIsUpper(text.front()); });
  return end - text.begin();
}

}  // namespace torvi
