#pragma once

#include <span>
#include <vector>

#include "layout/layout_units.h"
#include "layout/tables/table_grid.h"
#include "style/border_edge.h"

namespace torvi {

class PaintDevice;

/// The border that wins each stretch of a table's grid lines (CSS 2.1 §17.6.2). Of a border's width, the smaller half
/// lies above or to the left of its line.
///
/// Columns here count from the left, whatever the table's direction.
class CollapsedBorders {
 public:
  CollapsedBorders(const LayoutBox& table, const TableGrid& grid);

  /// The halves that lie inside a cell, and those outside the grid, which are the table's own borders.
  BoxEdges GetCellWidths(const TableGrid::Cell& cell) const;
  BoxEdges GetTableWidths() const;

  /// `xs` and `ys` are the positions of all grid lines, in ascending order.
  void Paint(PaintDevice& device, const Rect& area, std::span<const int> xs, std::span<const int> ys) const;

 private:
  /// Where two grid lines cross. The widest of the four borders there runs through it, and the others stop short.
  struct Corner {
    enum class Winner { Left, Upper, Lower, Right };
    Winner winner;
    /// Those of the vertical and of the horizontal borders.
    Size size;
  };

  BorderEdge& Horizontal(int line, int column) { return horizontal_[static_cast<size_t>(line) * columns_ + column]; }
  BorderEdge& Vertical(int row, int line) { return vertical_[static_cast<size_t>(row) * (columns_ + 1) + line]; }
  const BorderEdge& HorizontalAt(int line, int column) const;
  const BorderEdge& VerticalAt(int row, int line) const;

  /// Slots are given as rectangles of columns and rows.
  Rect SlotsOf(int row, int row_count, int column, int column_count) const;
  Rect SlotsOf(const TableGrid::Cell& cell) const;
  void Merge(const LayoutBox& box, const Rect& slots);
  void MergeColumns(const TableGrid& grid);
  void ClearInside(const Rect& slots);
  BoxEdges GetWidest(const Rect& slots) const;
  Corner GetCorner(int row_line, int column_line) const;
  void PaintHorizontal(PaintDevice& device, int line, int column, Point from, int to) const;
  void PaintVertical(PaintDevice& device, int row, int line, Point from, int to) const;

  int rows_;
  int columns_;
  bool is_rtl_;
  int widest_ = 0;
  std::vector<BorderEdge> horizontal_;
  std::vector<BorderEdge> vertical_;
};

}  // namespace torvi
