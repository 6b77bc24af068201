#include "layout/tables/table_model.h"

#include "layout/layout_context.h"
#include "layout/tables/table_boxes.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

bool HasFixedLayout(const LayoutProperties& style) {
  return style.table_layout == TableLayoutMode::Fixed && !style.width.IsAuto();
}

BorderSpacing GetSpacing(const LayoutProperties& style) {
  if (style.border_collapse == BorderCollapse::Collapse) return {};
  return {SaturateWidth(style.border_spacing.horizontal), SaturateWidth(style.border_spacing.vertical)};
}

std::optional<CollapsedBorders> ResolveBorders(const VerticalBox& table, const TableGrid& grid) {
  std::optional<CollapsedBorders> borders;
  if (table.style().border_collapse == BorderCollapse::Collapse && !grid.cells.empty()) borders.emplace(table, grid);
  for (const TableGrid::Cell& cell : grid.cells) {
    cell.box->SetCollapsedWidths(borders ? std::optional(borders->GetCellWidths(cell)) : std::nullopt);
  }
  return borders;
}

}  // namespace

TableModel::TableModel(LayoutContext& context, const VerticalBox& table)
    : spacing(GetSpacing(table.style())),
      grid(table, HasFixedLayout(table.style())),
      borders(ResolveBorders(table, grid)),
      columns(context, grid, {HasFixedLayout(table.style()), !context.standards_mode, spacing.horizontal}) {}

bool TableModel::MayLinearize(const LayoutContext& context) const {
  return context.table_mode == TableTransformation::AlwaysLinearize ||
         (context.table_mode == TableTransformation::DecidePerTable && !columns.HoldsData());
}

}  // namespace torvi
