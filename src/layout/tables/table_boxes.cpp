/*
 * Makes the boxes for the parts of a table and gives rows, row groups and cells their sizes as the
 * table's layout pass asks. A cell goes through two steps: Measure lays its content out for a
 * width and keeps the resulting height and baseline, and Place later stretches the box to its rows
 * and shifts the content by its vertical alignment. Place relies on the space that Measure stored,
 * so it must come second, with no SetNeedsLayout in between.
 */
#include "layout/tables/table_boxes.h"

#include <algorithm>

#include "document/html_element.h"
#include "layout/content/container.h"
#include "layout/paint/box_decorations.h"
#include "layout/tables/table_content.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr int kRowSpanToEnd = 32767;

bool IsHtmlCell(const HtmlElement& element) { return element.IsAnyOf(ElementType::Td, ElementType::Th); }

}  // namespace

std::unique_ptr<LayoutBox> CreateTablePartBox(HtmlElement& element, StyleRef style) {
  switch (style->display) {
    case Display::TableCaption:
      return std::make_unique<VerticalBox>(BoxKind::TableCaption, element, std::move(style),
                                           std::make_unique<Container>());
    case Display::TableColumn:
    case Display::TableColumnGroup: return std::make_unique<BareBox>(BoxKind::TableColumn, element, std::move(style));
    case Display::TableRow: return std::make_unique<TableRowBox>(element, std::move(style));
    case Display::TableCell: return std::make_unique<TableCellBox>(element, std::move(style));
    // Header, body and footer groups all end up here; TableGrid tells them apart by their display
    // value.
    default: return std::make_unique<TableRowGroupBox>(element, std::move(style));
  }
}

TableSectionBox::TableSectionBox(BoxKind kind, HtmlElement& element, StyleRef style)
    : VerticalBox(kind, element, std::move(style), nullptr) {}

// Nothing is laid out between begin and end: the caller has already worked out the size, and the
// rows or cells are placed on their own.
void TableSectionBox::Place(LayoutContext& context, const Rect& rect) {
  BeginLayout({{rect.width, std::nullopt}, rect.width});
  EndLayout(context, rect.height);
  SetPosition(context, rect.Origin());
}

TableRowGroupBox::TableRowGroupBox(HtmlElement& element, StyleRef style)
    : TableSectionBox(BoxKind::TableRowGroup, element, std::move(style)) {}

void TableRowGroupBox::SetNeedsLayout() {
  TableSectionBox::SetNeedsLayout();
  rows_.Clear();
}

TableRowBox::TableRowBox(HtmlElement& element, StyleRef style)
    : TableSectionBox(BoxKind::TableRow, element, std::move(style)) {}

void TableRowBox::PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) {
  // The parent of a row is its group, and the parent of that is the table, which knows the columns
  // whose backgrounds show behind the cells.
  LayoutParent()->LayoutParent()->GetTableContent()->PaintRow(document, device, *this);
}

TableCellBox::TableCellBox(HtmlElement& element, StyleRef style)
    : VerticalBox(BoxKind::TableCell, element, std::move(style), std::make_unique<Container>()) {}

int TableCellBox::GetColSpan() const {
  // A missing, zero or negative colspan counts as 1.
  return IsHtmlCell(*GetElement()) ? std::max(GetElement()->GetNumberAttr(HtmlAttr::Colspan), 1) : 1;
}

int TableCellBox::GetRowSpan() const {
  const int span = IsHtmlCell(*GetElement()) ? GetElement()->GetNumberAttr(HtmlAttr::Rowspan, 1) : 1;
  // A rowspan of 0 reaches to the end of the row group: TableGrid::AddRow cuts the large number
  // down to the rows that are left, for example to 3.
  return span == 0 ? kRowSpanToEnd : std::max(span, 1);
}

bool TableCellBox::IsBaselineAligned() const {
  const VerticalAlign align = style().vertical_align.keyword;
  // All other keywords behave as baseline in a cell.
  return align != VerticalAlign::Top && align != VerticalAlign::Middle && align != VerticalAlign::Bottom;
}

bool TableCellBox::IsHiddenWhileEmpty() const {
  return style().empty_cells == EmptyCells::Hide && !collapsed_widths_ && GetContainer()->IsEmpty();
}

void TableCellBox::SetCollapsedWidths(std::optional<BoxEdges> widths) {
  // Only a real change drops the measurement, so setting the same widths again costs no layout.
  if (std::exchange(collapsed_widths_, widths) != widths) SetNeedsLayout();
}

BoxEdges TableCellBox::GetBorderWidths() const {
  return collapsed_widths_ ? *collapsed_widths_ : VerticalBox::GetBorderWidths();
}

void TableCellBox::SetNeedsLayout() {
  VerticalBox::SetNeedsLayout();
  measured_for_.reset();
}

const TableCellBox::Metrics& TableCellBox::Measure(LayoutContext& context, int table_width, int width) {
  const LayoutSpace space{{table_width, std::nullopt}, width};
  // Place leaves measured_for_ alone, so measuring again for the same space returns the stored
  // metrics even after a layout with a definite height.
  if (measured_for_ == space && !NeedsLayout()) return metrics_;
  Layout(context, space);
  const Container& container = *GetContainer();
  const std::optional<int> baseline = container.GetFirstBaseline();
  metrics_.height = container.GetContentHeight();
  // An earlier Place may have shifted the content; taking the offset off gives the baseline of
  // content at the top. Without a baseline, a content height of 40 with 5 of bottom border and
  // padding gives 35.
  metrics_.baseline =
      baseline ? *baseline - container.GetContentOffset() : metrics_.height - GetBorderAndPadding().bottom;
  metrics_.has_content_baseline = baseline.has_value();
  measured_for_ = space;
  return metrics_;
}

bool TableCellBox::HoldsPercentHeight() const {
  // Looks at direct children only.
  for (const LayoutBox* child = FirstChildBox(); child; child = child->NextSiblingBox()) {
    const bool has_percent = child->style().height.IsPercent() || child->style().min_height.IsPercent();
    if (has_percent && child->IsVerticalBox() && !child->IsAbsolutePositionedBox()) return true;
  }
  return false;
}

int TableCellBox::GetContentOffset(int height, int row_baseline) const {
  // Content taller than the box leaves no free room and stays at the top.
  const int free = std::max(height - GetContainer()->GetContentHeight(), 0);
  switch (style().vertical_align.keyword) {
    case VerticalAlign::Top: return 0;
    case VerticalAlign::Middle: return free / 2;
    case VerticalAlign::Bottom: return free;
    // A row baseline of 20 and a cell baseline of 12 move the content down by 8, but never past
    // the bottom.
    default: return std::clamp(row_baseline - metrics_.baseline, 0, free);
  }
}

void TableCellBox::Place(LayoutContext& context, Point position, int height, int row_baseline,
                         bool has_definite_height) {
  LayoutSpace space = *measured_for_;
  if (has_definite_height && HoldsPercentHeight()) space.height = height;
  Layout(context, space);
  EndLayout(context, height);
  GetContainer()->SetContentOffset(GetContentOffset(height, row_baseline));
  SetPosition(context, position);
}

void TableCellBox::PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) {
  // Collapsed borders belong to the whole table, so the cell paints its background alone, and
  // empty-cells has no effect.
  if (collapsed_widths_) {
    PaintBoxBackground(document, device, *this, {0, 0, GetWidth(), GetHeight()});
  } else if (!IsHiddenWhileEmpty()) {
    PaintBoxDecorations(document, device, *this);
  }
}

}  // namespace torvi
