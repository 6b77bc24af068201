#pragma once

#include <span>
#include <vector>

#include "layout/tables/row_heights.h"
#include "layout/tables/table_model.h"

namespace torvi {

enum class CaptionSide : uint16_t;

/// One layout of one table, for the width in its box's space: sizes and places its captions, groups, rows and cells.
class TableLayoutPass {
 public:
  TableLayoutPass(LayoutContext& context, VerticalBox& table, TableModel& model);

  /// Returns the height of the table's box.
  int Run();
  /// The captions and row groups, from top to bottom.
  std::vector<VerticalBox*> TakeChildren() { return std::move(children_); }

 private:
  /// Where a cell is within its row, counted from the row's start. Wrapped cells have the height of their line.
  struct CellSlot {
    int x = 0;
    int width = 0;
    int y = 0;
    int line_height = 0;
  };

  int LayoutCaptions(CaptionSide side, int y);
  int LayoutGrid(int top);
  void ComputeColumnWidths();
  int GetSpanWidth(const TableGrid::Cell& cell) const;
  int GetSpecifiedHeight(const TableGrid::Cell& cell) const;
  int GetCellBaseline(const TableGrid::Cell& cell) const;
  int GetNeededHeight(const TableGrid::Cell& cell) const;
  RowHeight MeasureRow(const TableGrid::Row& row);
  RowHeight MeasureWrappedRow(const TableGrid::Row& row);
  void FitSpanningCells();
  void PlaceGroup(const TableGrid::RowGroup& group);
  void PlaceCells(const TableGrid::Row& row);
  int GetRowsHeight(int first_row, int end_row) const;
  CellSlot& SlotOf(const TableGrid::Cell& cell) { return slots_[&cell - grid_.cells.data()]; }

  LayoutContext& context_;
  VerticalBox& table_;
  const TableModel& model_;
  const TableGrid& grid_;
  TableGeometry& geometry_;
  const BorderSpacing spacing_;
  /// Borders and padding.
  const BoxEdges frame_;
  const int inner_width_;
  /// That of the rows, which is without the outer spacing.
  int row_width_ = 0;
  bool has_specified_height_ = false;
  /// Where each column starts within a row, and where one more would.
  std::vector<int> column_starts_;
  std::vector<CellSlot> slots_;
  std::vector<RowHeight> heights_;
  std::vector<VerticalBox*> children_;
};

}  // namespace torvi
