/*
 * Answers a face lookup from a hash table or by walking the list; an empty table is what selects
 * the walk.
 */
#include "text/fonts/font_name_index.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

WideString Folded(WideView face) {
  WideString folded(face);
  std::ranges::transform(folded, folded.begin(), [](char16_t c) { return ToLowerAscii(c); });
  return folded;
}

}  // namespace

std::optional<int> FontNameIndex::Find(std::span<const FontInfo> fonts, WideView face) {
  if (face.empty()) return std::nullopt;
  // An unset length differs from every size, so the first call builds too, even for an empty list.
  if (built_for_ != fonts.size()) Rebuild(fonts);
  if (IsIndexed()) {
    const auto found = numbers_.find(Folded(face));
    return found == numbers_.end() ? std::nullopt : std::optional(found->second);
  }
  const auto found =
      std::ranges::find_if(fonts, [face](const FontInfo& font) { return EqualsIgnoreCase(font.face, face); });
  return found == fonts.end() ? std::nullopt : std::optional(found->font_number);
}

void FontNameIndex::Rebuild(std::span<const FontInfo> fonts) {
  numbers_.clear();
  built_for_ = fonts.size();
  // A list of 50 fonts leaves the table empty and is searched, while one of 51 fills it.
  if (fonts.size() <= kLongestSearchedList) return;
  // The first of two fonts with one face keeps it, as it does in a search.
  for (const FontInfo& font : fonts) numbers_.try_emplace(Folded(font.face), font.font_number);
}

}  // namespace torvi
