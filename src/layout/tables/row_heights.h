#pragma once

#include <span>

namespace torvi {

/// The height of one row while its table is laid out.
struct RowHeight {
  int height = 0;
  /// Of the row or of one of its cells; 0 for none.
  float percent = 0;
  /// The row or one of its cells has a height in pixels.
  bool is_fixed = false;
  /// From the top of the row.
  int baseline = 0;
};

/// Grows the rows until together they are `height` high: first to their percentages, then those without a height of
/// their own in proportion.
void DistributeTableHeight(std::span<RowHeight> rows, int height);

}  // namespace torvi
