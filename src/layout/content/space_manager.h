#pragma once

#include <limits>
#include <vector>

#include "platform/geometry.h"
#include "style/keyword_values.h"

namespace torvi {

/// The room that floats leave across some height.
struct FloatBand {
  int left = 0;
  int right = 0;
  /// Floats narrow the band, and the first of them ends at `next_y`.
  bool is_narrowed = false;
  int next_y = std::numeric_limits<int>::max();

  int Width() const { return right - left; }
};

/// The floats of one block formatting context, as margin boxes in the coordinates of its root (CSS 2.1 §9.5.1).
class SpaceManager {
 public:
  /// What is free of `left` to `right` from `y` down for `height`.
  FloatBand FindBand(int y, int height, int left, int right) const;

  /// Finds the highest place at or below `y` for a float between `left` and `right`, and takes it.
  Point Place(Float side, Clear clear, Size size, int y, int left, int right) {
    const Point place = Find(side, clear, size, y, left, right);
    Take(side, place, size);
    return place;
  }
  Point Find(Float side, Clear clear, Size size, int y, int left, int right) const;
  void Take(Float side, Point place, Size size);
  size_t float_count() const { return floats_.size(); }

  /// The bottom of the lowest float on the sides given; the smallest int when there is none.
  int GetClearance(Clear clear) const;

 private:
  static constexpr int kNowhere = std::numeric_limits<int>::min();

  struct PlacedFloat {
    int top;
    int bottom;
    /// The edge that content flows along.
    int edge;
    /// The nearest earlier float that reaches further down, or -1: lets a search skip those that have ended.
    int previous_deeper;
    Float side;
  };

  /// In the order of placing, which is also that of their tops.
  std::vector<PlacedFloat> floats_;
  int left_bottom_ = kNowhere;
  int right_bottom_ = kNowhere;
};

}  // namespace torvi
