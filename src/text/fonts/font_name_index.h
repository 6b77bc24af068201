#pragma once

#include <optional>
#include <span>
#include <unordered_map>

#include "foundation/strings/wide_string.h"
#include "text/fonts/font_provider.h"

namespace torvi {

/// Finds a font by its face, ASCII case ignored. A long list of fonts is looked up through a table, built again when
/// the list's length changes; a short one is searched in order.
class FontNameIndex {
 public:
  /// Lists of more fonts than this are indexed.
  static constexpr size_t kLongestSearchedList = 50;

  /// The number of the first font of `fonts` whose face is `face`.
  std::optional<int> Find(std::span<const FontInfo> fonts, WideView face);
  bool IsIndexed() const { return !numbers_.empty(); }

 private:
  void Rebuild(std::span<const FontInfo> fonts);

  std::unordered_map<WideString, int> numbers_;  // By folded face.
  std::optional<size_t> built_for_;              // The length of the list the table was made for.
};

}  // namespace torvi
