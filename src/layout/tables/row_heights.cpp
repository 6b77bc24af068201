#include "layout/tables/row_heights.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "layout/layout_units.h"

namespace torvi {
namespace {

/// Gives `amount` to the rows by their heights (equally when they have none); the last row takes what rounding left.
void ShareByHeight(std::span<RowHeight> rows, const std::vector<bool>& takes_part, int64_t amount) {
  int64_t weight = 0;
  int count = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!takes_part[i]) continue;
    weight += rows[i].height;
    ++count;
  }
  int64_t left = amount;
  int seen = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!takes_part[i]) continue;
    const int64_t share = ++seen == count ? left : weight > 0 ? amount * rows[i].height / weight : amount / count;
    rows[i].height = static_cast<int>(SaturateHeight(rows[i].height + share));
    left -= share;
  }
}

}  // namespace

void DistributeTableHeight(std::span<RowHeight> rows, int height, int spacing, std::span<RowHeight> first_group) {
  if (height <= 0 || rows.empty()) return;
  const size_t count = rows.size();
  // The room that percentages are of includes the spacing between the rows.
  const int64_t whole = height + static_cast<int64_t>(count) * spacing;
  int64_t room = whole;  // for all rows
  int64_t left = whole;  // for the rows that are not fixed by a percentage of their own
  int64_t all_heights = 0;
  double percent_sum = 0;
  std::vector<double> percent(count, 0);
  std::vector<bool> is_flexible(count, false);
  for (size_t i = 0; i < count; ++i) {
    const RowHeight& row = rows[i];
    room -= spacing + row.height;
    all_heights += row.height;
    if (row.percent > 0) {
      percent[i] = std::min(double{row.percent}, 100.0);
      percent_sum += percent[i];
      continue;
    }
    left -= spacing + row.height;
    if (row.is_fixed) continue;
    is_flexible[i] = true;
  }
  if (room <= 0) return;
  const bool has_flexible = std::ranges::find(is_flexible, true) != is_flexible.end();

  // Percentages are of the whole room, scaled down together when they ask for more than there is. A row whose
  // content already passes its share keeps its height and is a fixed row from then on.
  double divisor = 100;
  for (bool changed = percent_sum > 0; changed;) {
    changed = false;
    divisor = has_flexible && percent_sum < 100 ? 100 : percent_sum;
    if (percent_sum * static_cast<double>(whole) > static_cast<double>(left) * divisor)
      divisor = left > 0 ? percent_sum * static_cast<double>(whole) / static_cast<double>(left)
                         : std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < count; ++i) {
      if (percent[i] <= 0 || rows[i].height * divisor < percent[i] * static_cast<double>(whole)) continue;
      percent_sum -= percent[i];
      percent[i] = 0;
      left -= spacing + rows[i].height;
      changed = percent_sum > 0;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (percent[i] <= 0) continue;
    const int64_t share = static_cast<int64_t>(std::floor(percent[i] * static_cast<double>(whole) / divisor)) - spacing;
    rows[i].height = static_cast<int>(SaturateHeight(std::max<int64_t>(std::min(share, left), rows[i].height)));
    left -= rows[i].height + spacing;
  }
  if (left <= 0) return;

  if (has_flexible) return ShareByHeight(rows, is_flexible, left);
  // No row can take what is left: the rows of the first group grow by their part of all the rows' heights.
  if (first_group.empty()) return;
  int64_t share_left = left;
  const int64_t amount = left;
  for (size_t i = 0; i < first_group.size(); ++i) {
    const bool last = i + 1 == first_group.size();
    const int64_t share = last              ? share_left
                          : all_heights > 0 ? amount * first_group[i].height / all_heights
                                            : amount / static_cast<int64_t>(first_group.size());
    first_group[i].height = static_cast<int>(SaturateHeight(first_group[i].height + share));
    share_left -= share;
  }
}

}  // namespace torvi
