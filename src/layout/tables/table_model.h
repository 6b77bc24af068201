#pragma once

#include <optional>
#include <vector>

#include "layout/tables/collapsed_borders.h"
#include "layout/tables/column_widths.h"
#include "layout/tables/table_grid.h"
#include "style/computed_values.h"

namespace torvi {

/// Where a layout put the rows and columns, in the coordinates of the table's box.
struct TableGeometry {
  /// The table's border box without the captions.
  Rect frame;
  /// Where each row starts, and each column counted from the left; one more entry is where another would.
  std::vector<int> row_lines;
  std::vector<int> column_lines;
  /// The cells of a row are on several lines, so that there are no column lines.
  bool is_wrapped = false;
  std::optional<int> baseline;
};

/// All that a table knows of its boxes, until one of them changes.
struct TableModel {
  /// Measures the cells, after giving them their collapsed borders.
  TableModel(LayoutContext& context, const VerticalBox& table);

  /// Whether a narrow-screen mode may put every cell on a line of its own, if the table does not fit.
  bool MayLinearize(const LayoutContext& context) const;

  BorderSpacing spacing;
  TableGrid grid;
  std::optional<CollapsedBorders> borders;
  ColumnWidths columns;
  TableGeometry geometry;
};

}  // namespace torvi
