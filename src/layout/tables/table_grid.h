#pragma once

#include <span>
#include <vector>

namespace torvi {

class LayoutBox;
class TableCellBox;
class TableRowBox;
class TableRowGroupBox;
class VerticalBox;

inline constexpr int kMaxTableColumns = 8191;

/// The rows and columns that a table's boxes make (CSS 2.1 §17.5). Rows are in the order in which they are shown, and
/// columns count from the side where the table's text starts.
struct TableGrid {
  struct Cell {
    TableCellBox* box;
    int row;
    int column;
    int row_span;
    int column_span;

    int EndRow() const { return row + row_span; }
    int EndColumn() const { return column + column_span; }
  };

  struct Row {
    TableRowBox* box;
    /// The cells that start in the row.
    int first_cell;
    int cell_count;
    /// Past the last column that a cell takes, be it from an earlier row.
    int end_column;
  };

  struct RowGroup {
    TableRowGroupBox* box;
    int first_row;
    int row_count;
  };

  /// The elements that style a column; either may be null.
  struct Column {
    const LayoutBox* box = nullptr;
    const LayoutBox* group = nullptr;
  };

  /// Unless `keeps_empty_columns`, the grid ends with the last column in which a cell starts.
  TableGrid(const VerticalBox& table, bool keeps_empty_columns);

  int RowCount() const { return static_cast<int>(rows.size()); }
  int ColumnCount() const { return static_cast<int>(columns.size()); }
  std::span<const Cell> CellsOf(const Row& row) const {
    return std::span(cells).subspan(row.first_cell, row.cell_count);
  }

  std::vector<VerticalBox*> captions;
  std::vector<RowGroup> groups;
  std::vector<Row> rows;
  std::vector<Cell> cells;
  std::vector<Column> columns;

 private:
  void AddColumns(const LayoutBox& box, const LayoutBox* group);
  void AddRowGroup(TableRowGroupBox& group);
  void AddRow(TableRowBox& row, int end_row, std::vector<int>& taken_until);
};

}  // namespace torvi
