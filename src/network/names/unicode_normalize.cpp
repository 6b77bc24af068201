/*
 * Normalizes and case-folds UTF-16 text by way of code points. UnicodeNormalize first takes
 * everything apart with Decompose, which also puts combining marks in order, and for the composed
 * forms then lets Compose join the pairs again; Compose relies on that order. The lookups are
 * binary searches, so the included tables must stay sorted by their first field.
 */
#include "network/names/unicode_normalize.h"

#include <algorithm>
#include <span>
#include <string>

namespace torvi {
namespace {

struct CombiningClass {
  char32_t code;
  uint8_t value;
};
/// What a code point maps to: `length` code points of kMappedCodes from `start`.
struct Mapping {
  char32_t code;
  uint16_t start;
  uint8_t length;
};
struct Composition {
  char32_t first;
  char32_t second;
  char32_t composite;
};

#include "network/normalization_tables.inc"

std::u32string_view PartsOf(const Mapping& mapping) { return {kMappedCodes + mapping.start, mapping.length}; }

// Text wholly below this is the same in all four forms and is returned unchanged.
constexpr char32_t kFirstWithData = 0xA0;

// Hangul syllables are composed by arithmetic (Unicode §3.12).
constexpr char32_t kSyllableBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTailBase = 0x11A7;
constexpr char32_t kLeadCount = 19, kVowelCount = 21, kTailCount = 28;
constexpr char32_t kSyllableCount = kLeadCount * kVowelCount * kTailCount;

template <class Entry, size_t kCount>
const Entry* Find(const Entry (&table)[kCount], char32_t code) {
  const Entry* entry = std::ranges::lower_bound(table, code, {}, &Entry::code);
  return entry != std::end(table) && entry->code == code ? entry : nullptr;
}

int ClassOf(char32_t code) {
  const CombiningClass* entry = Find(kCombiningClasses, code);
  return entry ? entry->value : 0;
}

// Moves a mark back only past marks of a strictly higher class, so marks of equal class keep their
// order. Starters have class 0, which stops the search.
void AppendInCanonicalOrder(std::u32string& text, char32_t code) {
  size_t position = text.size();
  if (const int own_class = ClassOf(code))
    while (position > 0 && ClassOf(text[position - 1]) > own_class) --position;
  text.insert(position, 1, code);
}

void Decompose(char32_t code, bool compatibility, std::u32string& text) {
  // The subtraction is unsigned: a code below the base wraps to a huge index and fails the test.
  // U+AC01 has index 1 and becomes U+1100, U+1161, U+11A8.
  if (const char32_t index = code - kSyllableBase; index < kSyllableCount) {
    text += kLeadBase + index / (kVowelCount * kTailCount);
    text += kVowelBase + index / kTailCount % kVowelCount;
    if (index % kTailCount) text += kTailBase + index % kTailCount;
    return;
  }
  const Mapping* mapping = Find(kCanonicalDecompositions, code);
  if (!mapping && compatibility) mapping = Find(kCompatibilityDecompositions, code);
  if (!mapping) return AppendInCanonicalOrder(text, code);
  // Parts may have mappings of their own, so each is taken apart in turn.
  for (char32_t part : PartsOf(*mapping)) Decompose(part, compatibility, text);
}

/// 0 when the two do not compose.
char32_t ComposePair(char32_t first, char32_t second) {
  if (first - kLeadBase < kLeadCount && second - kVowelBase < kVowelCount)
    return kSyllableBase + ((first - kLeadBase) * kVowelCount + second - kVowelBase) * kTailCount;
  const char32_t syllable = first - kSyllableBase;
  // Only a syllable without a tail can take one. kTailBase itself stands for "no tail" and is
  // therefore excluded.
  if (syllable < kSyllableCount && syllable % kTailCount == 0 && second > kTailBase && second < kTailBase + kTailCount)
    return first + second - kTailBase;
  for (const Composition& pair : std::ranges::equal_range(kCompositions, first, {}, &Composition::first))
    if (pair.second == second) return pair.composite;
  return 0;
}

// Works in place: `length` never overtakes the reading position, as each code point read adds at
// most one. The text must not be empty, which the early return in UnicodeNormalize ensures.
void Compose(std::u32string& text) {
  // Above every class that fits a uint8_t, so the code point after a leading mark does not compose
  // with it.
  constexpr int kBlocked = 256;
  size_t starter = 0;
  size_t length = 1;
  int last_class = ClassOf(text[0]) ? kBlocked : 0;
  for (char32_t code : std::u32string_view(text).substr(1)) {
    const int own_class = ClassOf(code);
    // A mark reaches the starter if it follows directly or if the last mark kept has a lower
    // class. A composed mark leaves last_class alone, since it is gone: "e" with U+0323 gives
    // U+1EB9, and U+0302 after it gives U+1EC7.
    const char32_t composite = last_class == 0 || last_class < own_class ? ComposePair(text[starter], code) : 0;
    if (composite) {
      text[starter] = composite;
      continue;
    }
    if (own_class == 0) starter = length;
    last_class = own_class;
    text[length++] = code;
  }
  text.resize(length);
}

}  // namespace

WideString UnicodeNormalize(WideView text, NormalForm form) {
  if (std::ranges::all_of(text, [](char16_t unit) { return unit < kFirstWithData; })) return WideString(text);
  std::u32string codes;
  for (size_t index = 0; index < text.size();) {
    const char32_t code = NextCodePoint(text, index);
    Decompose(IsSurrogate(code) ? kReplacementCharacter : code, form == NormalForm::Nfkd || form == NormalForm::Nfkc,
              codes);
  }
  if (form == NormalForm::Nfc || form == NormalForm::Nfkc) Compose(codes);
  WideString result;
  for (char32_t code : codes) AppendCodePoint(result, code);
  return result;
}

WideString FoldCaseFully(WideView text) {
  WideString result;
  for (size_t index = 0; index < text.size();) {
    const char32_t code = NextCodePoint(text, index);
    const Mapping* folding = Find(kCaseFoldings, code);
    // One code point may fold to several, as U+00DF does to "ss"; one without an entry stands for
    // itself.
    for (char32_t part : folding ? PartsOf(*folding) : std::u32string_view(&code, 1)) AppendCodePoint(result, part);
  }
  return result;
}

}  // namespace torvi
