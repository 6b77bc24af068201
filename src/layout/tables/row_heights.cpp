#include "layout/tables/row_heights.h"

#include <algorithm>

#include "layout/layout_units.h"
#include "layout/tables/proportional_shares.h"

namespace torvi {
namespace {

/// False when no row takes part.
bool Share(std::span<RowHeight> rows, int amount, const auto& takes_part, const auto& weight_of) {
  int64_t total = 0;
  int count = 0;
  for (const RowHeight& row : rows) {
    total += takes_part(row) ? weight_of(row) : 0;
    count += takes_part(row);
  }
  ProportionalShares shares(amount, total, count);
  for (RowHeight& row : rows) {
    if (takes_part(row)) row.height += shares.Take(weight_of(row));
  }
  return count > 0;
}

}  // namespace

void DistributeTableHeight(std::span<RowHeight> rows, int height) {
  const auto shortfall_of = [height](const RowHeight& row) {
    return std::max(static_cast<int>(double{std::min(row.percent, 100.0f)} * height / 100) - row.height, 0);
  };
  int64_t free = height;
  int64_t shortfall = 0;
  for (const RowHeight& row : rows) {
    free -= row.height;
    shortfall += shortfall_of(row);
  }
  if (free <= 0) return;

  const int for_percentages = SaturateHeight(std::min(free, shortfall));
  Share(
      rows, for_percentages, [](const RowHeight& row) { return row.percent > 0; }, shortfall_of);

  const int rest = SaturateHeight(free - for_percentages);
  const auto height_of = [](const RowHeight& row) { return row.height; };
  if (Share(
          rows, rest, [](const RowHeight& row) { return row.percent <= 0 && !row.is_fixed; }, height_of))
    return;
  if (Share(
          rows, rest, [](const RowHeight& row) { return row.percent <= 0; }, height_of))
    return;
  Share(
      rows, rest, [](const RowHeight&) { return true; }, height_of);
}

}  // namespace torvi
