#pragma once

#include <memory>
#include <optional>

#include "layout/content/layout_content.h"
#include "layout/tables/stacked_boxes.h"

namespace torvi {

class TableRowBox;
struct TableModel;

/// The content of a table. Its box holds the captions as well; the background and the borders go around the grid alone.
class TableContent final : public LayoutContent {
 public:
  TableContent();
  ~TableContent() override;

  MinMaxWidths ComputeMinMaxWidths(LayoutContext& context) override;
  MinMaxWidths ComputeOuterMinMaxWidths(LayoutContext& context) override;
  int ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth) override;
  bool HasOwnSize() const override { return true; }
  void Layout(LayoutContext& context) override;
  std::optional<int> GetFirstBaseline() const override;
  void Traverse(TraversalObject& traversal) override;
  void PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) override;
  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;
  TableContent* GetTableContent() override { return this; }
  int GetSqueezePercent() const override;
  void OnNeedsLayout() override;

  bool CollapsesBorders() const;
  /// The outer halves of the collapsed borders, once the table has been measured.
  const std::optional<BoxEdges>& collapsed_widths() const { return collapsed_widths_; }

  /// Paints what lies behind the cells that start in a row, at which the device stands (CSS 2.1 §17.5.1).
  void PaintRow(DocumentRendering& document, PaintDevice& device, const TableRowBox& row) const;

 private:
  const TableModel& GetModel(LayoutContext& context);
  bool HasSpecifiedWidth(const LayoutContext& context) const;
  bool IsCollapsedToNothing(const LayoutContext& context) const;
  void PaintMissingCells(PaintDevice& device, const TableRowBox& row, Point origin) const;

  /// Null from a change until the table is next measured.
  std::unique_ptr<TableModel> model_;
  StackedBoxes children_;
  std::optional<BoxEdges> collapsed_widths_;
};

}  // namespace torvi
