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

/// Grows the rows until together they are `height` high (the spacing between them not counted): first the rows with
/// percentages, as parts of the whole room, spacing included, and scaled down together when they ask for more than the
/// other rows leave; then those without a height of their own, in proportion to their heights; and when there are none,
/// the rows of `first_group`, a part of `rows`.
void DistributeTableHeight(std::span<RowHeight> rows, int height, int spacing, std::span<RowHeight> first_group);

}  // namespace torvi
