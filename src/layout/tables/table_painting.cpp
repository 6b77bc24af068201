// The backgrounds and borders of a table, apart from those that its cells paint themselves.

#include <algorithm>

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "layout/paint/box_decorations.h"
#include "layout/tables/table_boxes.h"
#include "layout/tables/table_content.h"
#include "layout/tables/table_model.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr BorderEdge kMissingCellEdge{1, {200, 200, 200, 255}, BorderStyle::Inset};

bool HasBackground(const LayoutBox* box) {
  return box && box->style().IsVisible() && !box->style().background.IsEmpty();
}

/// The columns from `first` up to `end`, in the coordinates of the table's box.
Rect GetColumnsRect(const TableModel& model, bool is_rtl, int first, int end) {
  const TableGeometry& geometry = model.geometry;
  const int count = model.grid.ColumnCount();
  return Rect::FromEdges(geometry.column_lines[is_rtl ? count - end : first], geometry.row_lines.front(),
                         geometry.column_lines[is_rtl ? count - first : end] - model.spacing.horizontal,
                         geometry.row_lines.back() - model.spacing.vertical);
}

Rect GetColumnGroupRect(const TableModel& model, bool is_rtl, int column) {
  const std::vector<TableGrid::Column>& columns = model.grid.columns;
  int first = column;
  int end = column + 1;
  while (first > 0 && columns[first - 1].group == columns[column].group) --first;
  while (end < std::ssize(columns) && columns[end].group == columns[column].group) ++end;
  return GetColumnsRect(model, is_rtl, first, end);
}

/// Wrapped cells have no grid lines, so each shows its own borders in the room that collapsing left it.
void PaintInnerHalves(PaintDevice& device, const VerticalBox& cell, const Rect& rect) {
  const BoxEdges room = cell.GetBorderWidths();
  Sides<BorderEdge> border = cell.style().border;
  border.top.width = std::min(border.top.width, room.top);
  border.right.width = std::min(border.right.width, room.right);
  border.bottom.width = std::min(border.bottom.width, room.bottom);
  border.left.width = std::min(border.left.width, room.left);
  PaintBorders(device, rect, border);
}

}  // namespace

void TableContent::PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) {
  if (!model_ || model_->geometry.frame.IsEmpty()) return;
  PaintBoxBackground(document, device, box(), model_->geometry.frame);
  if (!model_->borders) PaintBorders(device, model_->geometry.frame, style().border);
}

void TableContent::PaintRow(DocumentRendering& document, PaintDevice& device, const TableRowBox& row) const {
  if (!model_) return;
  const VerticalBox& group = *row.LayoutParent();
  const Point origin = row.GetOffsetFromAncestor(&box());
  const bool has_columns = !model_->geometry.is_wrapped;
  const bool quirks = document.GetProfile() && document.GetProfile()->IsQuirksMode();

  for (const TableGrid::Cell& cell : model_->grid.CellsOf(model_->grid.rows[row.index()])) {
    if (cell.box->IsHiddenWhileEmpty()) continue;
    const Rect area = cell.box->rect().Offset(-GetRelativeOffset(*cell.box, cell.box->space().containing));
    const auto paint = [&](const LayoutBox& layer, const Rect& whole) {
      PaintBackground(document, device, *layer.GetElement(), layer.style().background, area, whole, true);
    };
    const TableGrid::Column& column = model_->grid.columns[cell.column];
    if (quirks) {
      // A cell without a background of its own shows the first of its row's, its column's and its column group's,
      // laid out in the cell as its own would be; a row group shows none.
      if (!cell.box->style().background.IsEmpty()) continue;
      const LayoutBox* layer = HasBackground(&row)                          ? &row
                               : has_columns && HasBackground(column.box)   ? column.box
                               : has_columns && HasBackground(column.group) ? column.group
                                                                            : nullptr;
      if (layer) paint(*layer, area);
      continue;
    }
    if (has_columns && HasBackground(column.group)) {
      paint(*column.group, GetColumnGroupRect(*model_, style().IsRtl(), cell.column).Offset(-origin));
    }
    if (has_columns && HasBackground(column.box)) {
      paint(*column.box, GetColumnsRect(*model_, style().IsRtl(), cell.column, cell.column + 1).Offset(-origin));
    }
    if (HasBackground(&group)) paint(group, Rect::At(-row.rect().Origin(), group.rect().GetSize()));
    if (HasBackground(&row)) paint(row, Rect::At({}, row.rect().GetSize()));
  }
  if (has_columns) PaintMissingCells(device, row, origin);
}

/// With a border attribute that no frame or rules attribute qualifies, a row that is too short shows empty cells up to
/// its end.
void TableContent::PaintMissingCells(PaintDevice& device, const TableRowBox& row, Point origin) const {
  const bool has_plain_border = element().GetNumberAttr(HtmlAttr::Border) > 0 && !element().HasAttr(HtmlAttr::Frame) &&
                                !element().HasAttr(HtmlAttr::Rules);
  if (!has_plain_border || model_->borders || style().empty_cells != EmptyCells::Show) return;
  for (int column = model_->grid.rows[row.index()].end_column; column < model_->grid.ColumnCount(); ++column) {
    const Rect rect = GetColumnsRect(*model_, style().IsRtl(), column, column + 1);
    PaintBorders(device, {rect.x - origin.x, 0, rect.width, row.GetHeight()},
                 {kMissingCellEdge, kMissingCellEdge, kMissingCellEdge, kMissingCellEdge});
  }
}

void TableContent::Paint(DocumentRendering&, PaintDevice& device, const Rect& area) {
  const TableGeometry& geometry = model_->geometry;
  if (!geometry.is_wrapped) return model_->borders->Paint(device, area, geometry.column_lines, geometry.row_lines);

  const std::vector<int>& lines = geometry.row_lines;
  int row = std::max<int>(std::ranges::upper_bound(lines, area.y) - lines.begin() - 1, 0);
  for (; row < model_->grid.RowCount() && lines[row] < area.Bottom(); ++row) {
    for (const TableGrid::Cell& cell : model_->grid.CellsOf(model_->grid.rows[row])) {
      const Rect rect = Rect::At(cell.box->GetOffsetFromAncestor(&box()), cell.box->rect().GetSize());
      if (cell.box->style().IsVisible()) PaintInnerHalves(device, *cell.box, rect);
    }
  }
}

}  // namespace torvi
