/*
 * Collects what each column of a table asks for and adds it up into widths for the whole table.
 * Column elements are read first, because the cells build on their values. A fixed layout then
 * looks no further than the first row, while an automatic one takes in every cell, those of one
 * column before those that span. A spanning cell first spreads its percentage and pixel width over
 * its columns, then has the column distribution raise their minimums and maximums where these fall
 * short.
 */
#include "layout/tables/column_widths.h"

#include <algorithm>
#include <cmath>

#include "document/html_element.h"
#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "layout/tables/proportional_shares.h"
#include "layout/tables/table_boxes.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// 0 for a length that is no percentage.
int PercentOf(Length length) { return static_cast<int>(std::lround(std::min(length.percent(), 100.0f) * 100)); }

/// The border-box width that a cell's style gives in pixels, or 0.
int FixedWidthOf(const VerticalBox& cell) {
  return cell.style().width.pixels() > 0 ? cell.ClampIntrinsicWidth(*cell.ResolveWidth(0)) : 0;
}

int& WidthFor(MinMaxWidths& widths, DistributionStart which) {
  if (which == DistributionStart::Minimum) return widths.minimum;
  return which == DistributionStart::NormalMinimum ? widths.normal_minimum : widths.maximum;
}

// Raising from the bottom up matters: 50, 30 and 40 become 50, 50 and 50, whereas the other order
// would leave the maximum at 40.
void KeepInOrder(MinMaxWidths& widths) {
  widths.normal_minimum = std::max(widths.normal_minimum, widths.minimum);
  widths.maximum = std::max(widths.maximum, widths.normal_minimum);
}

// A column element's width replaces the content's maximum but not its normal minimum: 80 from the
// element beats a maximum of 200, yet yields to a normal minimum of 90.
int PreferredWidthOf(const TableColumn& column) {
  const int wanted = column.is_fixed_by_element ? column.fixed : std::max(column.fixed, column.widths.maximum);
  return std::max(column.widths.normal_minimum, wanted);
}

/// What the columns lack of a spanning cell's percentage goes to those that have none.
void SpreadPercentage(std::span<TableColumn> spanned, int percent) {
  int64_t weight = 0;
  int count = 0;
  for (const TableColumn& column : spanned) {
    percent -= column.percent.value_or(0);
    weight += column.percent ? 0 : column.widths.maximum;
    count += !column.percent;
  }
  if (percent <= 0) return;
  // A cell of 50% over one column of 20% and two without, whose maximums are 100 and 200, gives
  // those two 10% and 20%. If every column has a percentage, `count` is 0, but no share is taken
  // and nothing is divided by it.
  ProportionalShares shares(percent, weight, count);
  for (TableColumn& column : spanned) {
    if (!column.percent) column.percent = shares.Take(column.widths.maximum);
  }
}

/// Scales up the columns that together are narrower than a spanning cell's width in pixels.
void SpreadFixedWidth(std::span<TableColumn> spanned, int width) {
  // Without a pixel width the maximum is scaled instead, so that the column does not turn into a
  // fixed one. For a width of 200, columns that ask for 60 and 40 get 120 and 80.
  const auto asked = [](TableColumn& column) -> int& { return column.fixed ? column.fixed : column.widths.maximum; };
  int64_t total = 0;
  for (TableColumn& column : spanned) total += asked(column);
  if (total >= width) return;
  ProportionalShares shares(width, total, static_cast<int>(spanned.size()));
  for (TableColumn& column : spanned) asked(column) = shares.Take(asked(column));
}

bool HasMostlyNumericColumns(const TableGrid& grid) {
  std::vector<int> numeric_lead(grid.columns.size());
  for (const TableGrid::Cell& cell : grid.cells) {
    const ContentKind kind = cell.box->GetContainer()->GetContentKind();
    if (kind == ContentKind::HoldsTable) return false;
    if (cell.column_span == 1)
      numeric_lead[cell.column] += (kind == ContentKind::Numeric) - (kind == ContentKind::Text);
  }
  const auto numeric = std::ranges::count_if(numeric_lead, [](int lead) { return lead > 0; });
  const auto text = std::ranges::count_if(numeric_lead, [](int lead) { return lead < 0; });
  // A column with as many text cells as numeric ones counts as neither. One numeric column allows
  // one of text, and four allow three.
  return numeric > 0 && text <= numeric / 2 + 1;
}

}  // namespace

ColumnWidths::ColumnWidths(LayoutContext& context, const TableGrid& grid, const ColumnRules& rules)
    : columns_(grid.columns.size()), rules_(rules) {
  ApplyColumnElements(grid);
  if (!rules.is_fixed_layout) {
    AddCells(context, grid);
    holds_data_ = context.layout_mode != LayoutMode::Normal && HasMostlyNumericColumns(grid);
    return;
  }
  if (!grid.rows.empty()) {
    for (const TableGrid::Cell& cell : grid.CellsOf(grid.rows.front())) ApplyFixedLayoutWidth(cell);
  }
  // A narrow-screen mode squeezes the columns of a fixed layout in proportion.
  for (TableColumn& column : columns_)
    column.widths = {context.layout_mode == LayoutMode::Normal ? column.fixed : 0, column.fixed, column.fixed};
}

std::span<TableColumn> ColumnWidths::ColumnsOf(const TableGrid::Cell& cell) {
  return std::span(columns_).subspan(cell.column, cell.column_span);
}

void ColumnWidths::ApplyColumnElements(const TableGrid& grid) {
  for (size_t index = 0; index < columns_.size(); ++index) {
    const auto& [box, group] = grid.columns[index];
    // A column element with an auto width yields to its group, and its own minimum and maximum
    // widths then go unread too.
    const LayoutBox* source = box && (!group || !box->style().width.IsAuto()) ? box : group;
    if (!source) continue;
    const LayoutProperties& style = source->style();
    int fixed = style.width.pixels();
    if (style.max_width.IsPixels()) fixed = std::min(fixed, style.max_width.pixels());

    TableColumn& column = columns_[index];
    // The minimum is applied last and so wins: a width of 200 with a maximum of 150 and a minimum
    // of 180 gives 180. A minimum alone also makes the column fixed.
    column.fixed = SaturateWidth(std::max(fixed, style.min_width.pixels()));
    column.is_fixed_by_element = column.fixed > 0;
    if (const int percent = PercentOf(style.width); percent > 0) column.percent = percent;
  }
}

/// A cell of the first row gives its width to the columns that have none (CSS 2.1 §17.5.2.1).
void ColumnWidths::ApplyFixedLayoutWidth(const TableGrid::Cell& cell) {
  const auto is_open = [](const TableColumn& column) { return !column.percent && column.fixed == 0; };
  const std::span<TableColumn> spanned = ColumnsOf(cell);
  const int percent = PercentOf(cell.box->style().width);
  // For a cell of 200 over three columns with a spacing of 2, one of them fixed at 100, this
  // leaves 96, and the two open columns get 48 each.
  int64_t width = FixedWidthOf(*cell.box) - int64_t{cell.column_span - 1} * rules_.spacing;
  for (const TableColumn& column : spanned) width -= column.fixed;

  ProportionalShares shares(SaturateWidth(width), 0, static_cast<int>(std::ranges::count_if(spanned, is_open)));
  for (TableColumn& column : spanned) {
    if (!is_open(column)) continue;
    column.fixed = shares.Take(0);
    // Divided by the whole span, not by the number of open columns: 60% over three columns gives
    // each open one 20%.
    if (percent > 0) column.percent = percent / cell.column_span;
  }
}

/// Narrow spans come first, so that a wide one adds only what is still missing.
void ColumnWidths::AddCells(LayoutContext& context, const TableGrid& grid) {
  std::vector<const TableGrid::Cell*> spanning;
  for (const TableGrid::Cell& cell : grid.cells) {
    if (cell.column_span == 1) {
      AddCellWidths(context, cell);
    } else {
      spanning.push_back(&cell);
    }
  }
  // Each cell builds on what earlier ones did to the columns, so the order affects the result; a
  // stable sort keeps cells of equal span in grid order.
  std::ranges::stable_sort(spanning, {}, &TableGrid::Cell::column_span);
  for (const TableGrid::Cell* cell : spanning) AddCellWidths(context, *cell);
}

void ColumnWidths::AddCellWidths(LayoutContext& context, const TableGrid::Cell& cell) {
  VerticalBox& box = *cell.box;
  const int percent = PercentOf(box.style().width);
  const int fixed = FixedWidthOf(box);
  const MinMaxWidths& content = box.GetContentMinMaxWidths(context);
  MinMaxWidths widths{box.ClampIntrinsicWidth(content.minimum), box.ClampIntrinsicWidth(content.normal_minimum),
                      box.ClampIntrinsicWidth(fixed > 0 ? std::min(content.maximum, fixed) : content.maximum)};
  if (context.layout_mode == LayoutMode::Normal) widths.minimum = widths.normal_minimum;
  // A cell marked not to wrap that also has a width in pixels wraps within that width, but needs all of it.
  const HtmlElement* element = box.GetElement();
  if (context.layout_mode == LayoutMode::Normal && fixed >= widths.minimum && element &&
      element->IsAnyOf(ElementType::Td, ElementType::Th) && element->HasAttr(HtmlAttr::Nowrap)) {
    widths.minimum = widths.normal_minimum = fixed;
  }
  // A pixel width may have capped the maximum too low: a cell given 50 whose normal minimum is 80
  // gets its maximum raised to 80 here.
  KeepInOrder(widths);

  const std::span<TableColumn> spanned = ColumnsOf(cell);
  if (cell.column_span == 1) {
    TableColumn& column = spanned.front();
    column.widths.Encompass(widths);
    column.fixed = std::max(column.fixed, fixed);
    if (percent > column.percent.value_or(0)) column.percent = percent;
    // A share of nothing is still a share: no table width gives the column's content its room.
    if (percent == 0 && box.style().width.IsPercent() && !column.percent) column.percent = 0;
    return;
  }

  // The spacing between the spanned columns already serves the cell: for 300 over three columns
  // with a spacing of 10, the columns need to supply 280.
  const int inner_spacing = SaturateWidth(int64_t{cell.column_span - 1} * rules_.spacing);
  widths = widths + -inner_spacing;
  // Both spreads come before the raising, since the distribution reads percentages and pixel
  // widths. Percentages go first because they are weighted by maximums, which the pixel spread may
  // change.
  SpreadPercentage(spanned, percent);
  SpreadFixedWidth(spanned, fixed - inner_spacing);
  // A banner that a narrow screen will shrink must not take the room that the text below it needs.
  if (context.layout_mode == LayoutMode::Normal)
    RaiseTo(spanned, widths.normal_minimum, DistributionStart::NormalMinimum);
  RaiseTo(spanned, widths.minimum, DistributionStart::Minimum);
  RaiseTo(spanned, widths.maximum, DistributionStart::Maximum);
}

/// Sees that one of the widths of the columns adds up to at least `width`.
void ColumnWidths::RaiseTo(std::span<TableColumn> spanned, int width, DistributionStart which) const {
  const bool is_maximum = which == DistributionStart::Maximum;
  int64_t total = 0;
  for (TableColumn& column : spanned) total += is_maximum ? PreferredWidthOf(column) : WidthFor(column.widths, which);
  if (total >= width) return;

  if (is_maximum) {
    // The distribution starts from `maximum`, so that field must hold the same preferred widths
    // that `total` was added up from.
    for (TableColumn& column : spanned) column.widths.maximum = PreferredWidthOf(column);
  }
  const std::vector<ColumnShare> shares = DistributeColumnWidths(spanned, width, which, rules_);
  for (size_t index = 0; index < spanned.size(); ++index) {
    TableColumn& column = spanned[index];
    WidthFor(column.widths, which) = shares[index].width;
    // The mark is kept from then on: later distributions treat the column as an auto one even if
    // it has a pixel width.
    column.is_widened |= shares[index].has_extra;
    KeepInOrder(column.widths);
  }
}

int ColumnWidths::GetTotalSpacing() const {
  return columns_.empty() ? 0 : SaturateWidth((std::ssize(columns_) + 1) * int64_t{rules_.spacing});
}

MinMaxWidths ColumnWidths::ComputeWidths(bool honours_percentages) const {
  MinMaxWidths sum;
  for (const TableColumn& column : columns_) {
    sum.minimum += column.widths.minimum;
    sum.normal_minimum += column.widths.normal_minimum;
    sum.maximum += PreferredWidthOf(column);
  }
  if (honours_percentages) sum.maximum = StretchForPercentages(sum.maximum);
  return sum + GetTotalSpacing();
}

/// The width at which every column has both its percentage and room for its content.
int ColumnWidths::StretchForPercentages(int maximum) const {
  // Rounds up so that the percentage covers the content: 100 pixels at 33.33% need 301. Content
  // for which no percentage is left asks for the greatest layout width.
  const auto stretch = [&maximum](int64_t width, int percent) {
    if (width == 0) return;
    const int64_t whole = percent > 0 ? (width * kHundredPercent + percent - 1) / percent : kMaxLayoutWidth;
    maximum = std::max(maximum, SaturateWidth(whole));
  };
  int percent_left = kHundredPercent;
  int64_t others = 0;
  for (const TableColumn& column : columns_) {
    if (!column.percent) {
      others += PreferredWidthOf(column);
      continue;
    }
    if (*column.percent == 0) return kMaxLayoutWidth;
    const int percent = std::min(*column.percent, percent_left);
    percent_left -= percent;
    stretch(column.widths.maximum, percent);
  }
  // Columns without a percentage must fit together into what the others leave: beside a column of
  // 30%, 210 pixels of them need a width of 300.
  stretch(others, percent_left);
  return maximum;
}

int ColumnWidths::GetWidestMinimum() const {
  int widest = 0;
  // A column alone on its line has spacing on both sides, the same reckoning that WrapColumnWidths
  // uses.
  for (const TableColumn& column : columns_) widest = std::max(widest, column.widths.minimum + 2 * rules_.spacing);
  return SaturateWidth(widest);
}

}  // namespace torvi
