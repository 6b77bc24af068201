/*
 * Looks up the bidirectional class and the mirror image of a character by binary search in sorted
 * tables, with an array for Latin-1 that spares those characters the search.
 */
#include "text/bidi/bidi_category.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace torvi {
namespace {

struct CategoryRange {
  char32_t first;
  BidiCategory category;
};

struct MirrorPair {
  char16_t character;
  char16_t mirror;
};

#include "text/bidi_tables.inc"

constexpr BidiCategory SearchCategory(char32_t character) {
  // The last range that starts at or before the character holds it. The table has to start at 0,
  // or std::prev would step before its beginning.
  return std::prev(std::ranges::upper_bound(kCategoryRanges, character, {}, &CategoryRange::first))->category;
}

constexpr auto kLatin1Categories = [] {
  std::array<BidiCategory, 256> categories{};
  for (char32_t character = 0; character < categories.size(); ++character)
    categories[character] = SearchCategory(character);
  return categories;
}();

}  // namespace

BidiCategory UnicodeBidiCategory(char32_t character) {
  return character < kLatin1Categories.size() ? kLatin1Categories[character] : SearchCategory(character);
}

char16_t MirrorCharacter(char16_t character) {
  const MirrorPair* pair = std::ranges::lower_bound(kMirrorPairs, character, {}, &MirrorPair::character);
  return pair != std::end(kMirrorPairs) && pair->character == character ? pair->mirror : 0;
}

}  // namespace torvi
