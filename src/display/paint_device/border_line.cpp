/*
 * Turns one edge of a border or outline into coloured pieces, row by row. A vertical line is
 * transposed, worked out as if it were horizontal, and its pieces are transposed back before they
 * reach the caller. For each row inside the clip, the helpers decide whether it is blank, which
 * shade it takes and how far its ends are mitred, counting rows from the box's outer edge.
 */
#include "display/paint_device/border_line.h"

#include <algorithm>
#include <cstdlib>

#include "display/painter/rect_list.h"
#include "foundation/arithmetic.h"

namespace torvi {
namespace {

/// The dashes of a dotted or dashed line, with the gap chosen so that the line ends as nearly as can be on a dash.
struct DashPattern {
  // Needs a width above 0, which the caller has checked. Dashed, width 2, length 50: dash 6 and
  // gap 2 leave 50 % 8 = 2, which misses 6 by 4; gap 3 leaves 50 % 9 = 5, off by 1, so the period
  // becomes 9.
  explicit DashPattern(const BorderLine& line)
      : dash(int64_t{line.width} * (line.style == BorderStyle::Dashed ? 3 : 1)) {
    const int64_t natural_gap = std::max(line.width, 2);
    period = natural_gap + dash;
    const auto misfit = [&](int64_t trial) { return std::abs(line.length % trial - dash); };
    for (const int change : {1, -1, 2, -2}) {
      const int64_t trial = natural_gap + change + dash;
      if (natural_gap + change >= 2 && misfit(trial) < misfit(period)) period = trial;
    }
    leftover = std::max<int64_t>(line.length % period - dash, 0);
  }

  int64_t dash;
  int64_t period = 0;
  int64_t leftover = 0;  ///< What the last dash is lengthened by.
};

bool IsGapOfDoubleLine(const BorderLine& line, int row) {
  // Width 4 splits into 1, 2, 1 and width 5 into 2, 1, 2; below 3 there is no gap.
  const int stroke = line.width / 3 + line.width % 3 / 2;
  return line.style == BorderStyle::Double && line.width >= 3 && row >= stroke && row < line.width - stroke;
}

CssColor RowColor(const BorderLine& line, CssColor color, int row) {
  using enum BorderStyle;
  const bool two_toned = line.style == Groove || line.style == Ridge;
  if (!two_toned && line.style != Inset && line.style != Outset) return color;
  const bool sunken = line.style == Inset || line.style == Groove;
  // With an odd width the middle row goes to the inner half at the top or left, and to the outer
  // half at the bottom or right.
  const bool inner_half = two_toned && row >= line.width / 2 + (line.top_or_left ? 0 : line.width % 2);
  const BorderShades shades(color);
  return (sunken == line.top_or_left) != inner_half ? shades.dark : shades.light;
}

// With corner 4 and width 4, rows 0 to 3 shift by 0, 1, 2 and 3; a corner of 0 shifts nothing.
int64_t MitreShift(int corner, int row, int width) { return (int64_t{row} * corner + std::max(corner, 1) - 1) / width; }

}  // namespace

BorderShades::BorderShades(CssColor color) : dark(color), light(color) {
  const bool near_grey = std::abs(color.red - color.green) < 10 && std::abs(color.blue - color.green) < 10;
  const auto dim = [&](int value) { return static_cast<uint8_t>(value / 2 + (near_grey ? 0 : value / 4)); };
  for (const auto channel : {&CssColor::red, &CssColor::green, &CssColor::blue}) {
    dark.*channel = dim(color.*channel);
    light.*channel = 255 - dim(255 - color.*channel);
  }
}

void WalkBorderLine(const BorderLine& line, CssColor color, const Rect& clip,
                    const std::function<void(const Rect&, CssColor)>& visit) {
  if (line.width <= 0 || line.length <= 0 || line.style == BorderStyle::None || line.style == BorderStyle::Hidden)
    return;
  // From here on the line is horizontal.
  const Point start = line.horizontal ? line.start : Point{line.start.y, line.start.x};
  const Rect bounds = line.horizontal ? clip : Transposed(clip);
  // For a bottom edge with start y 99 and width 3 the rows are 97 to 99, and the outermost, 99,
  // gets `row` 0.
  const int top = line.top_or_left ? start.y : SaturatingSubtract(start.y, line.width - 1);
  const Rect rows = Rect{bounds.x, top, bounds.width, line.width}.Intersection(bounds);
  const bool broken = line.style == BorderStyle::Dotted || line.style == BorderStyle::Dashed;
  const DashPattern pattern(line);

  for (int y = rows.y; y < rows.Bottom(); ++y) {
    const int row = std::abs(y - start.y);
    if (IsGapOfDoubleLine(line, row)) continue;
    const int64_t from = std::max<int64_t>(start.x + MitreShift(line.start_corner, row, line.width), rows.x);
    const int64_t end = int64_t{start.x} + line.length - MitreShift(line.end_corner, row, line.width);
    const int64_t to = std::min<int64_t>(end, rows.Right());
    const auto emit = [&, row_color = RowColor(line, color, row)](int64_t left, int64_t right) {
      left = std::max(left, from);
      right = std::min(right, to);
      if (left >= right) return;
      const Rect piece = Rect::FromEdges(static_cast<int>(left), y, static_cast<int>(right), y + 1);
      visit(line.horizontal ? piece : Transposed(piece), row_color);
    };
    if (!broken) {
      emit(from, to);
      continue;
    }
    // Whole periods before the clip are skipped, but counted from the line's start, so the dashes
    // stay in place whatever part is repainted.
    const int64_t first_dash = start.x + std::max<int64_t>(from - start.x, 0) / pattern.period * pattern.period;
    for (int64_t x = first_dash; x < to; x += pattern.period) {
      // Dotted, width 2, length 11 has period 4 and leftover 1: the unmitred dash at 8 would end
      // at 10, which is 11 - 1, so it is stretched to 11.
      emit(x, x + pattern.dash >= end - pattern.leftover ? end : x + pattern.dash);
    }
  }
}

}  // namespace torvi
