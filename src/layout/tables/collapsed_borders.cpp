/*
 * Settles which border wins on each segment of a collapsed table's grid, and measures and paints
 * the result. The constructor merges the borders of all boxes into one array of horizontal and one
 * of vertical segments, then empties those inside spanning cells. Everything else only reads these
 * arrays. Slots are in visual order, left to right, so right-to-left columns are mirrored once, in
 * SlotsOf. Each border is centred on its grid line, and the same two halves are used for cell
 * widths, table widths and painting, so that these fit together.
 */
#include "layout/tables/collapsed_borders.h"

#include <algorithm>

#include "display/paint_device.h"
#include "layout/tables/table_boxes.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

// Stands in for segments beyond the grid. It has to outlive the calls, as the accessors return it
// by reference.
constexpr BorderEdge kNoEdge;

// The two halves add up to the whole for odd widths too: 5 gives 2 before the line and 3 after it.
constexpr int HalfBefore(int width) { return width / 2; }
constexpr int HalfAfter(int width) { return width - width / 2; }

/// The indexes, first and last, of the grid lines around the range.
std::pair<int, int> FindLines(std::span<const int> lines, int from, int to) {
  // `lines` must be ascending. For lines at 0, 50 and 100 and a range from 60 to 70, the result is
  // 1 and 2. Without lines the last index is -1, which leaves the loop in Paint empty.
  const auto first = std::ranges::lower_bound(lines, from) - lines.begin();
  const auto last = std::ranges::upper_bound(lines, to) - lines.begin();
  return {std::max<int>(first - 1, 0), std::min<int>(last, lines.size() - 1)};
}

void DrawEdge(PaintDevice& device, const BorderEdge& edge, Point start, int length, bool horizontal) {
  // The corners at both ends can take up the whole of a short segment.
  if (length <= 0) return;
  device.DrawBorderLine({.start = start,
                         .length = length,
                         .width = edge.width,
                         .style = edge.CollapsedStyle(),
                         .color = edge.color,
                         .horizontal = horizontal});
}

}  // namespace

// A tie keeps what was merged first, so the order here is that of precedence.
CollapsedBorders::CollapsedBorders(const LayoutBox& table, const TableGrid& grid)
    : rows_(grid.RowCount()),
      columns_(grid.ColumnCount()),
      is_rtl_(table.style().IsRtl()),
      horizontal_(static_cast<size_t>(rows_ + 1) * columns_),
      vertical_(static_cast<size_t>(rows_) * (columns_ + 1)) {
  for (const TableGrid::Cell& cell : grid.cells) Merge(*cell.box, SlotsOf(cell));
  for (int row = 0; row < rows_; ++row) Merge(*grid.rows[row].box, {0, row, columns_, 1});
  for (const TableGrid::RowGroup& group : grid.groups)
    Merge(*group.box, {0, group.first_row, columns_, group.row_count});
  MergeColumns(grid);
  Merge(table, {0, 0, columns_, rows_});
  // This has to come last: rows, groups and columns also write to segments that a spanning cell
  // covers. When a cell spans columns 0 and 1, the border between these columns would otherwise
  // run through it.
  for (const TableGrid::Cell& cell : grid.cells) ClearInside(SlotsOf(cell));
}

const BorderEdge& CollapsedBorders::HorizontalAt(int line, int column) const {
  // Only the column is checked, since GetCorner asks for the segments on both sides of the
  // outermost lines, at column -1 or `columns_`. The line itself must be from 0 to `rows_`.
  return column >= 0 && column < columns_ ? horizontal_[static_cast<size_t>(line) * columns_ + column] : kNoEdge;
}

const BorderEdge& CollapsedBorders::VerticalAt(int row, int line) const {
  // Here it is the row that may lie outside, above the first line or below the last. Each row has
  // one more vertical line than there are columns.
  return row >= 0 && row < rows_ ? vertical_[static_cast<size_t>(row) * (columns_ + 1) + line] : kNoEdge;
}

Rect CollapsedBorders::SlotsOf(int row, int row_count, int column, int column_count) const {
  // In a right-to-left table of four columns, a cell at column 0 that spans two gets x = 4 - 0 - 2
  // = 2, the two rightmost slots.
  return {is_rtl_ ? columns_ - column - column_count : column, row, column_count, row_count};
}

Rect CollapsedBorders::SlotsOf(const TableGrid::Cell& cell) const {
  return SlotsOf(cell.row, cell.row_span, cell.column, cell.column_span);
}

void CollapsedBorders::Merge(const LayoutBox& box, const Rect& slots) {
  // A box without slots has no sides; with no rows, its top and bottom would both land on the same
  // grid line.
  if (slots.IsEmpty()) return;
  const auto merge = [&](BorderEdge& into, BorderEdge edge) {
    if (edge.style == BorderStyle::None) return;
    // An invisible box still takes part with its style and width, and thus can win the segment and
    // keep its space; only the colour is dropped.
    if (!box.style().IsVisible()) edge.color = {};
    edge.width = SaturateWidth(edge.width);
    // This covers every edge offered, including those that lose or are cleared later, so it is an
    // upper bound for what is painted.
    widest_ = std::max(widest_, edge.width);
    into.MergeCollapsed(edge);
  };
  const Sides<BorderEdge>& border = box.style().border;
  for (int column = slots.x; column < slots.Right(); ++column) {
    // Neighbours share a segment: the bottom of one row and the top of the next merge into the
    // same entry.
    merge(Horizontal(slots.y, column), border.top);
    merge(Horizontal(slots.Bottom(), column), border.bottom);
  }
  for (int row = slots.y; row < slots.Bottom(); ++row) {
    merge(Vertical(row, slots.x), border.left);
    merge(Vertical(row, slots.Right()), border.right);
  }
}

void CollapsedBorders::MergeColumns(const TableGrid& grid) {
  // All columns go before any column group, so that on a tie the column's border stays.
  for (int column = 0; column < columns_; ++column) {
    if (const LayoutBox* box = grid.columns[column].box) Merge(*box, SlotsOf(0, rows_, column, 1));
  }
  for (int first = 0, end = 0; first < columns_; first = end) {
    // Adjacent columns with the same group form one run, merged as a single box so that only its
    // outer sides count. Columns without a group form runs too, which are skipped. The first
    // column always matches itself, so `end` advances each time.
    const LayoutBox* group = grid.columns[first].group;
    while (end < columns_ && grid.columns[end].group == group) ++end;
    if (group) Merge(*group, SlotsOf(0, rows_, first, end - first));
  }
}

void CollapsedBorders::ClearInside(const Rect& slots) {
  for (int row = slots.y; row < slots.Bottom(); ++row) {
    for (int column = slots.x; column < slots.Right(); ++column) {
      // The first row's upper line and the first column's left line are the cell's own edges and
      // stay. A cell of one slot clears nothing.
      if (row > slots.y) Horizontal(row, column) = kNoEdge;
      if (column > slots.x) Vertical(row, column) = kNoEdge;
    }
  }
}

BoxEdges CollapsedBorders::GetWidest(const Rect& slots) const {
  BoxEdges widest;
  for (int column = slots.x; column < slots.Right(); ++column) {
    // Segments along one side can differ in width, and the side needs room for the widest.
    widest.top = std::max(widest.top, HorizontalAt(slots.y, column).width);
    widest.bottom = std::max(widest.bottom, HorizontalAt(slots.Bottom(), column).width);
  }
  for (int row = slots.y; row < slots.Bottom(); ++row) {
    widest.left = std::max(widest.left, VerticalAt(row, slots.x).width);
    widest.right = std::max(widest.right, VerticalAt(row, slots.Right()).width);
  }
  return widest;
}

BoxEdges CollapsedBorders::GetCellWidths(const TableGrid::Cell& cell) const {
  const BoxEdges whole = GetWidest(SlotsOf(cell));
  // A cell lies after its top and left lines and before its right and bottom ones. With borders of
  // 5 all round it gets 3 at the top and left, and 2 at the right and bottom.
  return {HalfAfter(whole.top), HalfBefore(whole.right), HalfBefore(whole.bottom), HalfAfter(whole.left)};
}

BoxEdges CollapsedBorders::GetTableWidths() const {
  const BoxEdges whole = GetWidest({0, 0, columns_, rows_});
  // The table takes the halves that its outer cells leave: of a top border of 5, the cell has 3
  // and the table 2.
  return {HalfBefore(whole.top), HalfAfter(whole.right), HalfAfter(whole.bottom), HalfBefore(whole.left)};
}

CollapsedBorders::Corner CollapsedBorders::GetCorner(int row_line, int column_line) const {
  const int left = HorizontalAt(row_line, column_line - 1).width;
  const int right = HorizontalAt(row_line, column_line).width;
  const int upper = VerticalAt(row_line - 1, column_line).width;
  const int lower = VerticalAt(row_line, column_line).width;
  // Vertical borders decide how wide the corner is, horizontal ones how high.
  const Size size{std::max(upper, lower), std::max(left, right)};
  const int widest = std::max(size.width, size.height);
  // Among borders of one width, those of the cells further up and further towards the start win, as between
  // conflicting borders (CSS 2.1 §17.6.2.1).
  using enum Corner::Winner;
  const Corner::Winner start = is_rtl_ ? Right : Left;
  const Corner::Winner end = is_rtl_ ? Left : Right;
  const auto width_of = [&](Corner::Winner side) {
    return side == Left ? left : side == Right ? right : side == Upper ? upper : lower;
  };
  // With left and right at 4 and upper and lower at 2, Left wins, or Right in a right-to-left
  // table. One of the four always equals the maximum, so the loop returns.
  for (const Corner::Winner side : {Upper, start, end, Lower}) {
    if (width_of(side) == widest) return {side, size};
  }
  return {Lower, size};
}

void CollapsedBorders::PaintHorizontal(PaintDevice& device, int line, int column, Point from, int to) const {
  const BorderEdge& edge = HorizontalAt(line, column);
  if (!edge.IsVisible()) return;
  const Corner start = GetCorner(line, column);
  const Corner end = GetCorner(line, column + 1);
  // The corner belongs to its winner, which runs through it, while the others stop at its edge, so
  // they do not overlap there. With a corner 5 wide at x 100, a winning segment starts at 98 and a
  // losing one at 103.
  from.x += start.winner == Corner::Winner::Right ? -HalfBefore(start.size.width) : HalfAfter(start.size.width);
  // At the far end the segment is the one to the left of the corner, so the halves swap: a winner
  // goes on 3 beyond the line, a loser stops 2 before it.
  to += end.winner == Corner::Winner::Left ? HalfAfter(end.size.width) : -HalfBefore(end.size.width);
  DrawEdge(device, edge, {from.x, from.y - HalfBefore(edge.width)}, to - from.x, true);
}

void CollapsedBorders::PaintVertical(PaintDevice& device, int row, int line, Point from, int to) const {
  const BorderEdge& edge = VerticalAt(row, line);
  if (!edge.IsVisible()) return;
  const Corner start = GetCorner(row, line);
  const Corner end = GetCorner(row + 1, line);
  // As for horizontal segments, but along y: the segment lies below its start corner and above its
  // end corner, so Lower and Upper are the sides to compare with.
  from.y += start.winner == Corner::Winner::Lower ? -HalfBefore(start.size.height) : HalfAfter(start.size.height);
  to += end.winner == Corner::Winner::Upper ? HalfAfter(end.size.height) : -HalfBefore(end.size.height);
  DrawEdge(device, edge, {from.x - HalfBefore(edge.width), from.y}, to - from.y, false);
}

void CollapsedBorders::Paint(PaintDevice& device, const Rect& area, std::span<const int> xs,
                             std::span<const int> ys) const {
  if (widest_ == 0) return;
  // Borders stick out from their grid lines, so a line just outside the area can still have pixels
  // inside it. Half the width would do; the whole is a simple margin.
  const Rect reach = area.Inset(-widest_);
  const auto [first_row, last_row] = FindLines(ys, reach.y, reach.Bottom());
  const auto [first_column, last_column] = FindLines(xs, reach.x, reach.Right());
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      const Point corner{xs[column], ys[row]};
      // The last line has no segment after it in this direction, and `ys[row + 1]` could be past
      // the end. Its horizontal segments are still painted, as they lie on the line itself.
      if (row < last_row) PaintVertical(device, row, column, corner, ys[row + 1]);
      if (column < last_column) PaintHorizontal(device, row, column, corner, xs[column + 1]);
    }
  }
}

}  // namespace torvi
