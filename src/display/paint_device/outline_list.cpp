/*
 * Gathers the outlines drawn in a paint pass and remembers between passes which ones are on
 * screen, so that a repaint takes in whole outlines. BeginPass widens the area to paint and
 * forgets the outlines inside it; Begin, AddRect and End then record new ones, and EndPass adds
 * these to the shown list and returns the boxes that were painted only in part. Begin and End must
 * pair up, since a rectangle goes to the outline opened last.
 */
#include "display/paint_device/outline_list.h"

#include <algorithm>

#include "display/painter/rect_list.h"
#include "foundation/arithmetic.h"

namespace torvi {
namespace {

/// The longest runs of the top (or bottom) rows of the union, transposed so that the list can join them.
RectList ExposedRows(const std::vector<Rect>& rects, bool top) {
  RectList exposed;
  for (const Rect& rect : rects) {
    RectList row;
    row.Add({rect.x, top ? rect.y : rect.Bottom() - 1, rect.width, 1});
    // Shifted down by one, the rectangles cover the pixels that have the union right above them.
    // With equal columns and rows 0 to 4 and 5 to 9, the first shifts onto row 5, so only row 0
    // remains as a top edge.
    for (const Rect& other : rects) row.Subtract(other.Offset(0, top ? 1 : -1));
    for (const Rect& piece : row) exposed.AddWithoutOverlap(Transposed(piece));
  }
  exposed.MergeAdjacent();
  return exposed;
}

/// Appends the top or bottom edges of `rects`, which for vertical edges come transposed.
void AppendEdges(const OutlineRecord& outline, const std::vector<Rect>& rects, bool horizontal, bool top,
                 std::vector<BorderLine>& edges) {
  for (const Rect& transposed : ExposedRows(rects, top)) {
    const Rect row = Transposed(transposed);
    const auto is_inner_corner = [&](int x) {
      return std::ranges::any_of(rects, [&](const Rect& rect) { return rect.Contains(Point{x, row.y}); });
    };
    const bool inner_start = is_inner_corner(SaturatingSubtract(row.x, 1));
    const bool inner_end = is_inner_corner(row.Right());
    // Vertical edges leave the corner rows to the horizontal ones.
    const int trim = horizontal ? 0 : 1;
    // At an inner corner the edge runs one pixel into the neighbour. For a 10 by 10 rectangle at
    // the origin and a 10 by 5 one at (10, 5), the second's top edge starts at 9 with length 11. A
    // vertical edge of 10 pixels between outer corners shrinks to 8.
    const int start = SaturatingAdd(row.x, trim - inner_start);
    edges.push_back({.start = horizontal ? Point{start, row.y} : Point{row.y, start},
                     .length = SaturatingAdd(row.width, inner_start + inner_end - 2 * trim),
                     .width = outline.width,
                     .style = outline.style,
                     .color = outline.color,
                     .horizontal = horizontal,
                     .top_or_left = top,
                     .start_corner = inner_start ? -outline.width : outline.width,
                     .end_corner = inner_end ? -outline.width : outline.width});
  }
}

}  // namespace

std::vector<BorderLine> OutlineRecord::Edges() const {
  std::vector<Rect> transposed(rects.size());
  std::ranges::transform(rects, transposed.begin(), Transposed);
  std::vector<BorderLine> edges;
  for (const bool top_or_left : {true, false}) {
    AppendEdges(*this, rects, true, top_or_left, edges);
    AppendEdges(*this, transposed, false, top_or_left, edges);
  }
  return edges;
}

Rect OutlineList::GrowByOutlines(Rect rect) const {
  // An outline taken in may reach another, hence the repeat until nothing changes: from 0 to 10,
  // an outline from 8 to 20 leads on to one from 18 to 30.
  for (Rect before; before != rect;) {
    before = rect;
    for (const ShownOutline& shown : shown_) {
      if (shown.box.SharesPixel(rect)) rect = rect.Union(shown.box);
    }
  }
  return rect;
}

std::vector<Rect> OutlineList::BoxesReachingOutOf(const Rect& area) const {
  std::vector<Rect> boxes;
  for (const auto& [box, width] : shown_) {
    const Rect lines = box.Inset(width);
    const bool inside =
        lines.x > area.x && lines.y > area.y && lines.Right() < area.Right() && lines.Bottom() < area.Bottom();
    if (!inside) boxes.push_back(box);
  }
  return boxes;
}

Rect OutlineList::BeginPass(const Rect& area, const Rect& visible) {
  recorded_.clear();
  open_.clear();
  painted_area_ = area;
  std::erase_if(shown_, [&](const ShownOutline& shown) { return !shown.box.SharesPixel(visible); });
  const Rect grown = GrowByOutlines(area);
  // The outlines touched by the grown area go to the tail and are erased below. They return to the
  // list only if this pass records them again.
  const auto repainted =
      std::ranges::partition(shown_, [&](const ShownOutline& shown) { return !shown.box.SharesPixel(grown); });
  boxes_being_repainted_.clear();
  for (const ShownOutline& shown : repainted) boxes_being_repainted_.push_back(shown.box);
  shown_.erase(repainted.begin(), repainted.end());
  return grown;
}

std::vector<Rect> OutlineList::EndPass() {
  std::vector<Rect> incomplete;
  for (const OutlineRecord& outline : recorded_) {
    const auto holds_outline = [&](const Rect& box) { return box.Contains(outline.box); };
    if (outline.box.IsEmpty() || std::ranges::any_of(shown_, holds_outline, &ShownOutline::box)) continue;
    shown_.push_back({outline.box, outline.width});
    // For an area ending at 100, a new box from 90 to 120 was painted only in part and is
    // returned, unless an old box that held it was being repainted too.
    if (!holds_outline(painted_area_) && std::ranges::none_of(boxes_being_repainted_, holds_outline)) {
      incomplete.push_back(outline.box);
    }
  }
  recorded_.clear();
  open_.clear();
  return incomplete;
}

void OutlineList::Begin(OutlineRecord outline) {
  const auto same =
      outline.owner ? std::ranges::find(recorded_, outline.owner, &OutlineRecord::owner) : recorded_.end();
  // An index stays good when `recorded_` grows, which an iterator may not; for a new outline it is
  // the size before the push. An owner already recorded has its outline reopened, with the width
  // and style it began with.
  const size_t index = same - recorded_.begin();
  if (same == recorded_.end()) recorded_.push_back(std::move(outline));
  open_.push_back(index);
}

void OutlineList::AddRect(const Rect& rect) {
  if (open_.empty() || rect.IsEmpty()) return;
  OutlineRecord& outline = recorded_[open_.back()];
  // Width 2 and offset 3 turn a rectangle from 10 to 30 into one from 5 to 35. A negative offset
  // can leave nothing, hence the check for an empty result.
  const int reach = SaturatingAdd(outline.width, outline.offset);
  const Rect grown = Rect::FromEdges(SaturatingSubtract(rect.x, reach), SaturatingSubtract(rect.y, reach),
                                     SaturatingAdd(rect.Right(), reach), SaturatingAdd(rect.Bottom(), reach));
  if (grown.IsEmpty() || std::ranges::any_of(outline.rects, [&](const Rect& r) { return r.Contains(grown); })) return;
  outline.rects.push_back(grown);
  outline.box = outline.box.Union(grown);
}

void OutlineList::End() {
  if (!open_.empty()) open_.pop_back();
}

}  // namespace torvi
