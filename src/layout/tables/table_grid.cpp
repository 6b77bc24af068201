/*
 * Turns the boxes of a table into numbered rows, columns and cells. The constructor collects
 * captions, columns and row groups, puts the groups in the order in which they are shown, and adds
 * their rows one by one, giving each cell the first free column. Only then is the number of
 * columns settled and the spans cut to it. Row and cell indices refer to the vectors here, so
 * their order must not change afterwards.
 */
#include "layout/tables/table_grid.h"

#include <algorithm>

#include "document/html_element.h"
#include "layout/tables/table_boxes.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

int GetColumnSpan(const LayoutBox& box) {
  const HtmlElement& element = *box.GetElement();
  const bool has_span = element.IsAnyOf(ElementType::Col, ElementType::Colgroup);
  return has_span ? std::max(element.GetNumberAttr(HtmlAttr::Span, 1), 1) : 1;
}

/// Only the first header and the first footer leave their place among the row groups (CSS 2.1 §17.2).
void MoveHeaderAndFooter(std::vector<TableRowGroupBox*>& groups) {
  const auto find = [&](Display display) {
    return std::ranges::find(groups, display, [](const LayoutBox* group) { return group->style().display; });
  };
  // Rotating keeps the order of the others: body A, header, body B become header, A, B. The footer
  // is looked up afterwards, because this may have moved it.
  if (const auto header = find(Display::TableHeaderGroup); header != groups.end()) {
    std::rotate(groups.begin(), header, header + 1);
  }
  if (const auto footer = find(Display::TableFooterGroup); footer != groups.end()) {
    std::rotate(footer, footer + 1, groups.end());
  }
}

}  // namespace

TableGrid::TableGrid(const VerticalBox& table, bool keeps_empty_columns) {
  std::vector<TableRowGroupBox*> group_boxes;
  for (LayoutBox* child = table.FirstChildBox(); child; child = child->NextSiblingBox()) {
    if (child->IsTableCaptionBox()) captions.push_back(child->AsVerticalBox());
    // Groups are only gathered here, since rows are numbered in the order in which they are added.
    if (child->IsTableRowGroupBox()) group_boxes.push_back(static_cast<TableRowGroupBox*>(child));
    if (child->IsTableColumnBox()) AddColumns(*child, nullptr);
  }
  MoveHeaderAndFooter(group_boxes);
  for (TableRowGroupBox* group : group_boxes) AddRowGroup(*group);

  int count = keeps_empty_columns ? ColumnCount() : 0;
  // A lone cell with a colspan of 5 makes five columns if empty ones are kept, and otherwise one,
  // with its span cut to 1 below. Columns that only col elements declare are then dropped too.
  for (const Cell& cell : cells) count = std::max(count, keeps_empty_columns ? cell.EndColumn() : cell.column + 1);
  columns.resize(count);
  for (Cell& cell : cells) cell.column_span = std::min(cell.column_span, count - cell.column);
  // The grid stays as long as the table's layout: room that growing left over is given back.
  cells.shrink_to_fit();
  rows.shrink_to_fit();
}

void TableGrid::AddColumns(const LayoutBox& box, const LayoutBox* group) {
  const bool is_group = box.style().display == Display::TableColumnGroup;
  // A column group with children gets its columns from them, and its own span is not used.
  if (is_group && box.FirstChildBox()) {
    for (const LayoutBox* child = box.FirstChildBox(); child; child = child->NextSiblingBox()) AddColumns(*child, &box);
    return;
  }
  const int span = std::min(GetColumnSpan(box), kMaxTableColumns - ColumnCount());
  columns.insert(columns.end(), span, is_group ? Column{nullptr, &box} : Column{&box, group});
}

void TableGrid::AddRowGroup(TableRowGroupBox& group) {
  int row_count = 0;
  for (const LayoutBox* row = group.FirstChildBox(); row; row = row->NextSiblingBox()) ++row_count;
  // Taken before the rows are added, so RowCount() is the index of the group's first row.
  groups.push_back({&group, RowCount(), row_count});

  const int end_row = RowCount() + row_count;
  // Starts empty for each group, as no cell spans out of its group.
  std::vector<int> taken_until;
  for (LayoutBox* row = group.FirstChildBox(); row; row = row->NextSiblingBox()) {
    AddRow(static_cast<TableRowBox&>(*row), end_row, taken_until);
  }
}

/// `taken_until` holds for each column the row at which the last cell in it ends.
void TableGrid::AddRow(TableRowBox& row, int end_row, std::vector<int>& taken_until) {
  const int index = RowCount();
  const int first_cell = static_cast<int>(cells.size());
  while (!taken_until.empty() && taken_until.back() <= index) taken_until.pop_back();

  int column = 0;
  for (LayoutBox* box = row.FirstChildBox(); box; box = box->NextSiblingBox()) {
    auto& cell = static_cast<TableCellBox&>(*box);
    while (column < std::ssize(taken_until) && taken_until[column] > index) ++column;
    // Set on each pass, so a cell that was left out before comes back once there is room for it.
    cell.SetLeftOut(column == kMaxTableColumns);
    if (column == kMaxTableColumns) {
      cell.SetNeedsLayout();  // Which leaves it nothing to show.
      continue;
    }
    const int column_span = std::min(cell.GetColSpan(), kMaxTableColumns - column);
    // At least 1, since the row itself lies before `end_row`.
    const int row_span = std::min(cell.GetRowSpan(), end_row - index);
    cells.push_back({&cell, index, column, row_span, column_span});
    const int start = std::exchange(column, column + column_span);
    if (row_span == 1) continue;
    if (column > std::ssize(taken_until)) taken_until.resize(column);
    for (int taken = start; taken < column; ++taken) {
      // A cell in row 2 that spans 3 rows takes its columns until row 5. The larger value stays,
      // because a wide cell can overlap a column that an earlier cell holds for longer.
      taken_until[taken] = std::max(taken_until[taken], index + row_span);
    }
  }
  // Ended entries were trimmed from the back, so the size reaches just past the last column still
  // taken from above or by a spanning cell of this row.
  const int end_column = std::max(column, static_cast<int>(taken_until.size()));
  rows.push_back({&row, first_cell, static_cast<int>(cells.size()) - first_cell, end_column});
}

}  // namespace torvi
