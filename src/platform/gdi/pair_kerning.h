#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace torvi::platform {

/// The kerning of glyph pairs that a font's positioning table gives through its "kern" feature: pair adjustments by
/// glyph and by class. Data that does not hold together adds nothing.
class PairKerning {
 public:
  /// `gpos` is the whole table; an empty one gives no kerning.
  explicit PairKerning(std::vector<uint8_t> gpos);

  /// In font units, to add to the advance of `left` before `right`.
  int Get(unsigned left, unsigned right) const;
  bool IsEmpty() const { return lookups_.empty(); }

 private:
  std::vector<uint8_t> table_;
  /// For each kern lookup, the offsets of its pair adjustment subtables. Each lookup adds its own adjustment, from
  /// the first of its subtables that has the pair.
  std::vector<std::vector<uint32_t>> lookups_;
};

}  // namespace torvi::platform
