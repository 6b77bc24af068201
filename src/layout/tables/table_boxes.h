#pragma once

#include <memory>
#include <optional>

#include "layout/boxes/vertical_box.h"
#include "layout/tables/stacked_boxes.h"

namespace torvi {

// By the time a table is measured or laid out, generated wrappers have made its boxes nest properly: captions, columns
// and row groups in the table, rows in row groups, cells in rows.

/// The box of a caption, column, column group, row group, row or cell. Captions and cells hold a Container.
std::unique_ptr<LayoutBox> CreateTablePartBox(HtmlElement& element, StyleRef style);

/// A row or a row group: it has no content, padding or borders of its own, and its table sizes it.
class TableSectionBox : public VerticalBox {
 public:
  BoxEdges GetBorderWidths() const final { return {}; }
  BoxEdges GetPadding(int /*containing_width*/) const final { return {}; }
  void Place(LayoutContext& context, const Rect& rect);

 protected:
  TableSectionBox(BoxKind kind, HtmlElement& element, StyleRef style);
};

/// The box of a header, body or footer group.
class TableRowGroupBox final : public TableSectionBox {
 public:
  TableRowGroupBox(HtmlElement& element, StyleRef style);

  /// Once they and the group have been placed.
  void SetRows(std::vector<VerticalBox*> rows) { rows_.Assign(*this, std::move(rows)); }
  void SetNeedsLayout() override;
  void TraverseContent(TraversalObject& traversal) override { rows_.Traverse(traversal, *this); }
  /// The rows paint the group's background, behind their cells.
  void PaintBackgroundAndBorders(DocumentRendering& /*document*/, PaintDevice& /*device*/) override {}

 private:
  StackedBoxes rows_;
};

/// The box of a row.
class TableRowBox final : public TableSectionBox {
 public:
  TableRowBox(HtmlElement& element, StyleRef style);

  /// Among all rows of the table.
  int index() const { return index_; }
  void set_index(int index) { index_ = index; }
  void PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) override;

 private:
  int index_ = 0;
};

/// The box of a cell. Its content is laid out for a width, and the box then stretched to the height of its rows.
class TableCellBox final : public VerticalBox {
 public:
  /// What the content came to, from the top of the border box.
  struct Metrics {
    int height = 0;
    int baseline = 0;
    /// False when the cell has no line or row to take a baseline from, so it sits at the bottom of the content.
    bool has_content_baseline = false;
  };

  TableCellBox(HtmlElement& element, StyleRef style);

  int GetColSpan() const;
  int GetRowSpan() const;
  bool IsBaselineAligned() const;
  /// Whether empty-cells takes the cell's background and borders away.
  bool IsHiddenWhileEmpty() const;

  /// The halves of the collapsed borders that lie inside the cell; nothing while borders are separate.
  void SetCollapsedWidths(std::optional<BoxEdges> widths);
  BoxEdges GetBorderWidths() const override;

  /// `table_width` is what the percentages of padding refer to.
  const Metrics& Measure(LayoutContext& context, int table_width, int width);
  const Metrics& metrics() const { return metrics_; }
  /// Gives a measured cell its place in its row and aligns its content. `row_baseline` counts from the cell's top.
  /// Percentage heights inside refer to the cell only if `has_definite_height`.
  void Place(LayoutContext& context, Point position, int height, int row_baseline, bool has_definite_height);

  void SetNeedsLayout() override;
  void PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) override;

 private:
  bool HoldsPercentHeight() const;
  int GetContentOffset(int height, int row_baseline) const;

  std::optional<BoxEdges> collapsed_widths_;
  /// Kept apart from space(), so that a cell that is laid out again for its final height is still measured only once.
  std::optional<LayoutSpace> measured_for_;
  Metrics metrics_;
};

}  // namespace torvi
