/*
 * Lays a table out for the width in its space and fills the model's geometry. Run stacks the top
 * captions, the grid and the bottom captions, each starting where the last one ended. Within the
 * grid, column widths come first, then each row is measured, spanning cells and a specified height
 * enlarge the rows, and only then are groups, rows and cells placed at the final lines. The
 * measuring steps leave each cell's position and width in its slot, which PlaceCells reads. When
 * the columns do not fit, a wrapped mode lets the cells of a row flow onto several lines instead.
 */
#include "layout/tables/table_layout_pass.h"

#include <algorithm>

#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "layout/tables/table_boxes.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

RowHeight GetOwnHeight(const LayoutBox& row) {
  const Length height = row.style().height;
  // Only a height in pixels above 0 makes the row fixed; a percentage is kept apart for
  // DistributeTableHeight.
  return {SaturateHeight(height.pixels()), height.percent(), height.pixels() > 0};
}

}  // namespace

TableLayoutPass::TableLayoutPass(LayoutContext& context, VerticalBox& table, TableModel& model)
    : context_(context),
      table_(table),
      model_(model),
      grid_(model.grid),
      geometry_(model.geometry),
      spacing_(model.spacing),
      frame_(table.GetBorderAndPadding()),
      inner_width_(std::max(table.space().width - frame_.Horizontal(), 0)),
      slots_(grid_.cells.size()) {
  // The geometry belongs to the model and may hold the lines of an earlier pass, to which this one
  // would append.
  geometry_ = {};
}

int TableLayoutPass::Run() {
  const int top = LayoutCaptions(CaptionSide::Top, 0);
  const int bottom = LayoutGrid(top);
  // The frame leaves the captions out, so the background and borders go around the grid alone.
  geometry_.frame = Rect::FromEdges(0, top, table_.space().width, bottom);
  return LayoutCaptions(CaptionSide::Bottom, bottom);
}

/// Returns where the captions end.
int TableLayoutPass::LayoutCaptions(CaptionSide side, int y) {
  const ContainingBlock containing{table_.space().width, std::nullopt};
  MarginStrut between;
  for (VerticalBox* caption : grid_.captions) {
    if (caption->style().caption_side != side) continue;
    const BoxEdges margins = caption->GetMargins(containing.width);
    const int available = containing.width - margins.Horizontal();
    caption->Layout(context_, {containing, caption->ComputeWidth(context_, containing, available, AutoWidth::Fill)});

    const int free = std::max(available - caption->GetWidth(), 0);
    const bool auto_left = caption->style().margin.left.IsAuto();
    const bool auto_right = caption->style().margin.right.IsAuto();
    // With 40 free, two auto margins shift the caption by 20 and an auto left margin alone by 40.
    // An auto right margin alone keeps it at the left, even in a right-to-left table, which
    // otherwise moves it to the right.
    const int shift = auto_right ? (auto_left ? free / 2 : 0) : auto_left || table_.style().IsRtl() ? free : 0;
    between.Add(margins.top);
    y = SaturatePosition(y + between.Sum());
    caption->SetPosition(context_, {margins.left + shift, y});
    y += caption->GetHeight();
    // Restarted with the bottom margin, which then meets the top margin of the next caption, or is
    // added in full after the last one.
    between = {};
    between.Add(margins.bottom);
    children_.push_back(caption);
  }
  return SaturatePosition(y + between.Sum());
}

/// Returns the bottom of the table's border.
int TableLayoutPass::LayoutGrid(int top) {
  // Must come first: it decides whether rows wrap and sets the widths for which cells are
  // measured.
  ComputeColumnWidths();
  heights_.reserve(grid_.rows.size());
  for (const TableGrid::Row& row : grid_.rows) {
    heights_.push_back(geometry_.is_wrapped ? MeasureWrappedRow(row) : MeasureRow(row));
  }

  const ContainingBlock containing = table_.space().containing;
  const std::optional<int> specified = table_.ResolveHeight(containing);
  has_specified_height_ = specified.has_value();
  // The height of a table is a lower bound: rows that need more make it taller.
  const int least_height = table_.ClampHeight(specified.value_or(0), containing);
  // A table without cells has no spacing around its rows.
  const int outer_spacing = grid_.cells.empty() ? 0 : spacing_.vertical;
  if (!geometry_.is_wrapped) {
    // Before the height is distributed, so that the rows grow from what their cells really need.
    FitSpanningCells();
    // Three rows have four gaps, so a spacing of 2 takes 8. Counted in 64 bits, since many rows
    // could overflow an int.
    const int64_t all_spacing = int64_t{grid_.RowCount() + 1} * outer_spacing;
    const std::span<RowHeight> rows(heights_);
    const std::span<RowHeight> first_group =
        grid_.groups.empty() ? rows : rows.subspan(grid_.groups.front().first_row, grid_.groups.front().row_count);
    DistributeTableHeight(rows, SaturateHeight(least_height - frame_.Vertical() - all_spacing), outer_spacing,
                          first_group);
  }

  std::vector<int>& lines = geometry_.row_lines;
  lines.reserve(heights_.size() + 1);
  lines.push_back(SaturatePosition(top + frame_.top + outer_spacing));
  // There is one line more than rows. With the top at 0, a frame of 1, a spacing of 2 and rows of
  // 20 and 30, the lines are 3, 25 and 57, and the bottom border ends at 58.
  for (const RowHeight& row : heights_) lines.push_back(SaturatePosition(lines.back() + row.height + outer_spacing));
  for (const TableGrid::RowGroup& group : grid_.groups) PlaceGroup(group);

  const int wanted = table_.style().table_baseline;
  // Positive numbers count from the first row and negative ones from the end: of 4 rows, 1 picks
  // index 0 and -1 index 3. Zero gives 4, which is no row, so the table has no baseline.
  const int row = wanted > 0 ? wanted - 1 : grid_.RowCount() + wanted;
  if (row >= 0 && row < grid_.RowCount()) geometry_.baseline = lines[row] + heights_[row].baseline;
  return SaturatePosition(std::max(lines.back() + frame_.bottom, top + least_height));
}

void TableLayoutPass::ComputeColumnWidths() {
  const std::span<const TableColumn> columns = model_.columns.columns();
  const MinMaxWidths asked = model_.columns.ComputeWidths(false);
  const bool always = context_.table_mode == TableTransformation::AlwaysLinearize;
  // The spacing at both ends lies outside the rows.
  row_width_ = std::max(inner_width_ - (columns.empty() ? 0 : 2 * spacing_.horizontal), 0);

  std::vector<int> widths;
  if (model_.MayLinearize(context_) && (always || asked.maximum > inner_width_)) {
    geometry_.is_wrapped = true;
    // Each column is as wide as the row, so that cells go below each other.
    widths.assign(columns.size(), row_width_);
  } else if (context_.table_fit_columns && asked.minimum > inner_width_) {
    // Columns wrap here only if even their minimum widths are too wide.
    geometry_.is_wrapped = true;
    widths = WrapColumnWidths(columns, inner_width_, spacing_.horizontal);
  } else {
    const int room = std::max(inner_width_ - model_.columns.GetTotalSpacing(), 0);
    for (const ColumnShare& share :
         DistributeColumnWidths(columns, room, DistributionStart::Minimum, model_.columns.rules())) {
      widths.push_back(share.width);
    }
  }

  column_starts_ = {0};
  for (const int width : widths) {
    // Widths of 50 and 70 with a spacing of 2 give starts of 0, 52 and 124. The extra last entry
    // lets GetSpanWidth subtract without a special case: both columns together are 124 - 0 - 2 =
    // 122 wide.
    column_starts_.push_back(SaturatePosition(column_starts_.back() + width + spacing_.horizontal));
  }
  // Wrapped rows share no column lines.
  if (geometry_.is_wrapped) return;
  const int left = frame_.left + spacing_.horizontal;
  const bool is_rtl = table_.style().IsRtl();
  for (const int start : column_starts_) {
    // From right to left the starts are mirrored: in a row of 122 the starts 0, 52 and 124 become
    // 124, 72 and 0, and the reversal below puts them in ascending order.
    geometry_.column_lines.push_back(left + (is_rtl ? row_width_ + spacing_.horizontal - start : start));
  }
  if (is_rtl) std::ranges::reverse(geometry_.column_lines);
}

int TableLayoutPass::GetSpanWidth(const TableGrid::Cell& cell) const {
  return SaturateWidth(column_starts_[cell.EndColumn()] - column_starts_[cell.column] - spacing_.horizontal);
}

/// In quirks documents the height of a cell includes its padding and borders.
int TableLayoutPass::GetSpecifiedHeight(const TableGrid::Cell& cell) const {
  if (!context_.standards_mode) return SaturateHeight(cell.box->style().height.pixels());
  // A percentage has no height to refer to here; MeasureRow passes it on in RowHeight::percent.
  return cell.box->ResolveHeight({inner_width_, std::nullopt}).value_or(0);
}

/// A cell without lines has its baseline at the bottom of its content box, which its own height can lower. Such a
/// cell sets the row's baseline only when no cell of the row has lines.
int TableLayoutPass::GetCellBaseline(const TableGrid::Cell& cell) const {
  const TableCellBox::Metrics& metrics = cell.box->metrics();
  if (metrics.has_content_baseline) return metrics.baseline;
  const int specified_bottom = GetSpecifiedHeight(cell) - cell.box->GetBorderAndPadding().bottom;
  // A specified height of 100 with 5 of bottom border and padding lowers the baseline to 95.
  return std::max(metrics.baseline, specified_bottom);
}

/// Once the baseline of the cell's first row is known.
int TableLayoutPass::GetNeededHeight(const TableGrid::Cell& cell) const {
  const TableCellBox::Metrics& metrics = cell.box->metrics();
  const bool is_lowered = cell.box->IsBaselineAligned() && metrics.has_content_baseline;
  // If the row's baseline is at 30 and the cell's at 12, the content moves down by 18, and a cell
  // of 40 needs 58.
  const int lowered = is_lowered ? heights_[cell.row].baseline - metrics.baseline : 0;
  return std::max(SaturateHeight(metrics.height + lowered), GetSpecifiedHeight(cell));
}

// CSS 2.1 §17.5.3
RowHeight TableLayoutPass::MeasureRow(const TableGrid::Row& row) {
  RowHeight result = GetOwnHeight(*row.box);
  std::optional<int> baseline;
  std::optional<int> empty_cells_baseline;
  int below_baseline = 0;
  int bottom_frame = kMaxLayoutHeight;
  for (const TableGrid::Cell& cell : grid_.CellsOf(row)) {
    // Stored before measuring, as PlaceCells needs the same position and width later.
    SlotOf(cell) = {column_starts_[cell.column], GetSpanWidth(cell)};
    const TableCellBox::Metrics& metrics = cell.box->Measure(context_, inner_width_, SlotOf(cell).width);
    const bool on_baseline = cell.box->IsBaselineAligned() && metrics.has_content_baseline;
    if (cell.box->IsBaselineAligned() && !metrics.has_content_baseline)
      empty_cells_baseline = std::max(empty_cells_baseline.value_or(0), GetCellBaseline(cell));
    if (on_baseline) baseline = std::max(baseline.value_or(0), metrics.baseline);
    // A spanning cell takes part in the baseline of its first row, but its height waits for
    // FitSpanningCells.
    if (cell.row_span > 1) continue;

    const Length height = cell.box->style().height;
    if (on_baseline) below_baseline = std::max(below_baseline, metrics.height - metrics.baseline);
    bottom_frame = std::min(bottom_frame, cell.box->GetBorderAndPadding().bottom);
    result.height = std::max({result.height, metrics.height, GetSpecifiedHeight(cell)});
    result.percent = std::max(result.percent, height.percent());
    result.is_fixed |= height.pixels() > 0;
  }
  // Cells without lines count only when no other cell gives a baseline.
  if (!baseline) baseline = empty_cells_baseline;
  // Aligning can need more than the tallest cell: one with its baseline at 30 of 40 and one at 10
  // of 50 need 30 + 40 = 70.
  result.height = std::max(result.height, SaturateHeight(baseline.value_or(0) + below_baseline));
  // With no baseline at all, it lies above the smallest bottom frame: 35 in a row of 40 with a
  // frame of 5. A row without cells gets 0.
  result.baseline = baseline.value_or(std::max(result.height - bottom_frame, 0));
  return result;
}

/// The cells follow each other like words. None spans rows, and spacers take no height.
RowHeight TableLayoutPass::MeasureWrappedRow(const TableGrid::Row& row) {
  const std::span<const TableGrid::Cell> cells = grid_.CellsOf(row);
  RowHeight result;
  for (size_t first = 0, end = 0; first < cells.size(); first = end) {
    const int y = first == 0 ? 0 : SaturateHeight(result.height + spacing_.vertical);
    int line_height = 0;
    for (int x = 0; end < cells.size(); ++end) {
      const int width = std::min(GetSpanWidth(cells[end]), row_width_);
      // The first cell of a line stays however wide it is, or the loop would not advance. In a row
      // of 300 with a spacing of 2, a cell of 150 after one of 200 would end at 352 and starts the
      // next line.
      if (end > first && x + width > row_width_) break;
      SlotOf(cells[end]) = {x, width, y};
      const int height = cells[end].box->Measure(context_, inner_width_, width).height;
      if (!cells[end].box->GetContainer()->IsEmpty()) line_height = std::max(line_height, height);
      x += width + spacing_.horizontal;
    }
    // The height of a line is known only once all its cells are measured.
    for (size_t index = first; index < end; ++index) SlotOf(cells[index]).line_height = line_height;
    result.height = SaturateHeight(y + line_height);
  }
  if (!cells.empty()) result.baseline = cells.front().box->metrics().baseline;
  return result;
}

/// What a cell needs beyond the rows that it spans goes to the last of them.
void TableLayoutPass::FitSpanningCells() {
  std::vector<const TableGrid::Cell*> spanning;
  for (const TableGrid::Cell& cell : grid_.cells) {
    if (cell.row_span > 1) spanning.push_back(&cell);
  }
  // By last row, so that when a cell's turn comes, the rows above its last one have their final
  // heights.
  std::ranges::stable_sort(spanning, {}, &TableGrid::Cell::EndRow);

  std::vector<int64_t> tops{0};
  for (const TableGrid::Cell* cell : spanning) {
    while (std::ssize(tops) < cell->EndRow()) {
      // Only rows above the current last one are summed up, so enlarging that one below leaves the
      // stored tops right.
      tops.push_back(tops.back() + heights_[tops.size() - 1].height + spacing_.vertical);
    }
    int& last = heights_[cell->EndRow() - 1].height;
    // A cell that needs 100 over rows of 30 and 40 with a spacing of 2 finds its last row at 32
    // and raises it from 40 to 68.
    last = std::max(last, SaturateHeight(GetNeededHeight(*cell) - (tops.back() - tops[cell->row])));
  }
}

int TableLayoutPass::GetRowsHeight(int first_row, int end_row) const {
  if (first_row == end_row) return 0;
  const std::vector<int>& lines = geometry_.row_lines;
  // Measured to the bottom of the last row, so the spacing between the rows counts and the one
  // after them does not.
  return SaturateHeight(lines[end_row - 1] - lines[first_row] + heights_[end_row - 1].height);
}

void TableLayoutPass::PlaceGroup(const TableGrid::RowGroup& group) {
  const int end_row = group.first_row + group.row_count;
  const int left = frame_.left + (inner_width_ - row_width_) / 2;
  // Exists even for an empty group after the last row, thanks to the extra line.
  const int top = geometry_.row_lines[group.first_row];
  group.box->Place(context_, {left, top, row_width_, GetRowsHeight(group.first_row, end_row)});

  std::vector<VerticalBox*> boxes;
  boxes.reserve(group.row_count);
  for (int index = group.first_row; index < end_row; ++index) {
    const TableGrid::Row& row = grid_.rows[index];
    row.box->set_index(index);
    // Relative to the group, while the lines count from the top of the table's box.
    row.box->Place(context_, {0, geometry_.row_lines[index] - top, row_width_, heights_[index].height});
    PlaceCells(row);
    boxes.push_back(row.box);
  }
  group.box->SetRows(std::move(boxes));
  children_.push_back(group.box);
}

void TableLayoutPass::PlaceCells(const TableGrid::Row& row) {
  Rect bounds;
  for (const TableGrid::Cell& cell : grid_.CellsOf(row)) {
    TableCellBox& box = *cell.box;
    const CellSlot& slot = SlotOf(cell);
    // Slots count from the side where the text starts: in a right-to-left row of 122, a cell of 50
    // at 0 goes to 72.
    const Point position{table_.style().IsRtl() ? row_width_ - slot.x - slot.width : slot.x, slot.y};
    if (geometry_.is_wrapped) {
      box.Place(context_, position, slot.line_height, 0, false);
    } else {
      const RowHeight& first = heights_[cell.row];
      // Percentages inside the cell can refer to its height if the table, its first row or the
      // cell itself has a set height; one that comes from content alone does not count.
      const bool is_definite = has_specified_height_ || first.is_fixed || box.style().height.IsPixels();
      box.Place(context_, position, GetRowsHeight(cell.row, cell.EndRow()), first.baseline, is_definite);
    }
    // A spanning cell reaches below its row, so the row's bounds have to cover more than its own
    // rectangle for a traversal to find the cell.
    bounds = bounds.Union(box.GetBoundingRect().Offset(box.rect().Origin()));
  }
  row.box->SetContentBounds(bounds);
}

}  // namespace torvi
