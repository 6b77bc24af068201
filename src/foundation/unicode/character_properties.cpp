#include <cstddef>

#include "foundation/strings/wide_string.h"
#include "foundation/unicode/break_properties.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

constexpr char32_t kPlaneSize = 0x10000;

/// A value for each character of the Basic Multilingual Plane, in blocks that are stored once however often they occur.
template <class Value, size_t kBlockSize, size_t kBlockCount>
struct PropertyTable {
  constexpr Value operator[](char32_t c) const {
    return c < kPlaneSize ? values[blocks[c / kBlockSize] * kBlockSize + c % kBlockSize] : 0;
  }

  uint8_t blocks[kPlaneSize / kBlockSize];
  Value values[kBlockCount * kBlockSize];
};

#include "foundation/character_properties.inc"

}  // namespace

CharClass UnicodeCharClass(char32_t c) { return CharClass{kCategories[c]}; }

char16_t UnicodeToLower(char16_t c) { return static_cast<char16_t>(c + kDistanceToLower[c]); }

char16_t UnicodeToUpper(char16_t c) { return static_cast<char16_t>(c + kDistanceToUpper[c]); }

HangulType HangulSyllableType(char32_t c) {
  switch (LineBreakClass{kLineClasses[c]}) {
    case LineBreakClass::JL: return HangulType::Leading;
    case LineBreakClass::JV: return HangulType::Vowel;
    case LineBreakClass::JT: return HangulType::Trailing;
    case LineBreakClass::H2: return HangulType::LV;
    case LineBreakClass::H3: return HangulType::LVT;
    default: return HangulType::None;
  }
}

WordBreakClass UnicodeWordBreak(char32_t c) { return WordBreakClass{kWordClasses[c]}; }

SentenceBreakClass UnicodeSentenceBreak(char32_t c) { return SentenceBreakClass{kSentenceClasses[c]}; }

LineBreakClass UnicodeLineBreak(char32_t c) {
  constexpr char32_t kFirstOfPlane2 = 0xD840;
  constexpr char32_t kFirstOfPlane3 = 0xD880;
  if (!IsSurrogate(c)) return LineBreakClass{kLineClasses[c]};
  if (IsLowSurrogate(c)) return LineBreakClass::CM;
  return c < kFirstOfPlane2 ? LineBreakClass::AL : c < kFirstOfPlane3 ? LineBreakClass::ID : LineBreakClass::XX;
}

}  // namespace torvi
