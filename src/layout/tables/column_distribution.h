#pragma once

#include <optional>
#include <span>
#include <vector>

#include "layout/layout_units.h"

namespace torvi {

/// The percentages of columns are kept in hundredths.
inline constexpr int kHundredPercent = 100 * 100;

/// What the cells and the column element of one column ask for.
struct TableColumn {
  MinMaxWidths widths;
  /// A width given in pixels; 0 for none.
  int fixed = 0;
  std::optional<int> percent;
  /// The column element gave `fixed`.
  bool is_fixed_by_element = false;
  /// A spanning cell made it wider than it asked to be.
  bool is_widened = false;
};

/// Which of its widths each column has before the rest is handed out.
enum class DistributionStart { Minimum, NormalMinimum, Maximum };

/// How a table treats its columns.
struct ColumnRules {
  bool is_fixed_layout = false;
  bool is_quirks_mode = false;
  int spacing = 0;
};

/// One column's outcome.
struct ColumnShare {
  int width = 0;
  /// It got some of what was left when every column had what it asked for.
  bool has_extra = false;
};

/// Shares `width` among the columns: first to their percentages, then to their widths in pixels, then to their content.
/// The shares exceed `width` only when the starting widths do.
std::vector<ColumnShare> DistributeColumnWidths(std::span<const TableColumn> columns, int width,
                                                DistributionStart start, const ColumnRules& rules);

/// The widths of columns that are too many for one line of `width`, and so go on in further lines.
std::vector<int> WrapColumnWidths(std::span<const TableColumn> columns, int width, int spacing);

}  // namespace torvi
