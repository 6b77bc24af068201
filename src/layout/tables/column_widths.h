#pragma once

#include <span>
#include <vector>

#include "layout/tables/column_distribution.h"
#include "layout/tables/table_grid.h"
#include "style/length.h"

namespace torvi {

struct LayoutContext;

/// What the columns of a table ask for, gathered from its cells and column elements (CSS 2.1 §17.5.2).
class ColumnWidths {
 public:
  ColumnWidths(LayoutContext& context, const TableGrid& grid, const ColumnRules& rules);

  std::span<const TableColumn> columns() const { return columns_; }
  const ColumnRules& rules() const { return rules_; }
  /// All the spacing before, between and after the columns.
  int GetTotalSpacing() const;
  /// The columns side by side, with their spacing. Percentages stretch the maximum only if `honours_percentages`.
  MinMaxWidths ComputeWidths(bool honours_percentages) const;
  /// The least width when every column may have a line of its own.
  int GetWidestMinimum() const;
  /// Whether the columns hold mostly numbers, and so would lose their meaning one below the other.
  bool HoldsData() const { return holds_data_; }

 private:
  std::span<TableColumn> ColumnsOf(const TableGrid::Cell& cell);
  void ApplyColumnElements(const TableGrid& grid);
  void ApplyFixedLayoutWidth(const TableGrid::Cell& cell);
  void AddCells(LayoutContext& context, const TableGrid& grid);
  void AddCellWidths(LayoutContext& context, const TableGrid::Cell& cell);
  void RaiseTo(std::span<TableColumn> spanned, int width, DistributionStart which) const;
  int StretchForPercentages(int maximum) const;

  std::vector<TableColumn> columns_;
  ColumnRules rules_;
  bool holds_data_ = false;
};

}  // namespace torvi
