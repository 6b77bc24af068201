// The borders between frames: painting them, finding them, and dragging them.

#include <algorithm>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_sizing.h"
#include "display/paint_device.h"
#include "foundation/services/ui_info.h"

namespace torvi {
namespace {

CssColor ColorOf(SystemColor shade) { return CssColor::FromRgb(UiInfo::Get().GetSystemColor(shade)); }

int Along(Point point, bool rows) { return rows ? point.y : point.x; }

}  // namespace

bool FrameElement::HasNeighbour(Edge edge) const {
  if (!parent_) return false;
  return (parent_->rows_ == edge.rows && (edge.leading ? PrevSibling() : NextSibling())) || parent_->HasNeighbour(edge);
}

void FrameElement::PaintBorders(PaintDevice& device) const {
  const Point origin{GetAbsX(), GetAbsY()};
  if (border_ > 0) device.FillRectWithColor(Rect::At(origin, rect_.GetSize()), ColorOf(SystemColor::Button));
  for (const auto& child : children_) child->PaintBorders(device);
  if (is_frameset_ || !frame_border_ || border_ == 0) return;

  const auto [x, y, width, height] = Rect::At(origin, rect_.GetSize());
  const auto line = [&](const Rect& rect, CssColor color) { device.FillRectWithColor(rect, color); };
  if (HasNeighbour({.rows = true, .leading = true})) {
    line({x - 2, y - 2, width + 4, 1}, ColorOf(SystemColor::ButtonDark));
    line({x - 1, y - 1, width + 2, 1}, kCssBlack);
  }
  if (HasNeighbour({.rows = true, .leading = false})) {
    line({x, y + height, width, 1}, ColorOf(SystemColor::Button));
    line({x - 1, y + height + 1, width + 2, 1}, ColorOf(SystemColor::ButtonLight));
  }
  if (HasNeighbour({.rows = false, .leading = true})) {
    line({x - 2, y - 2, 1, height + 4}, ColorOf(SystemColor::ButtonDark));
    line({x - 1, y - 1, 1, height + 2}, kCssBlack);
  }
  if (HasNeighbour({.rows = false, .leading = false})) {
    line({x + width, y - 1, 1, height + 2}, ColorOf(SystemColor::Button));
    line({x + width + 1, y - 2, 1, height + 4}, ColorOf(SystemColor::ButtonLight));
  }
}

bool FrameElement::CanResize() const {
  return is_frameset_ ? std::ranges::all_of(children_, &FrameElement::CanResize) : !no_resize_;
}

FrameElement* FrameElement::BorderAt(Point point) {
  const int along = Along(point, rows_);
  FrameElement* previous = nullptr;
  for (const auto& child : children_) {
    const int start = StartAlong(child->rect_, rows_);
    if (along > start && along < start + ExtentAlong(child->rect_, rows_)) {
      return child->BorderAt(point - child->rect_.Origin());
    }
    if (previous && along <= start &&
        along >= StartAlong(previous->rect_, rows_) + ExtentAlong(previous->rect_, rows_)) {
      return previous->CanResize() && child->CanResize() ? child.get() : nullptr;
    }
    previous = child.get();
  }
  return nullptr;
}

void FrameElement::StartDrag(Point point) {
  if (parent_) drag_offset_ = StartAlong(rect_, parent_->rows_) - Along(point, parent_->rows_);
}

void FrameElement::MoveDrag(Point point) {
  FrameElement* previous = PrevSibling();
  if (!previous) return;
  const bool rows = parent_->rows_;
  // The frame after the border can shrink until it is gone; the one before it keeps as much as the border is wide.
  const int wanted = Along(point, rows) + drag_offset_ - StartAlong(rect_, rows);
  const Edge trailing{.rows = rows, .leading = false};
  const Edge leading{.rows = rows, .leading = true};
  const int gap = StartAlong(rect_, rows) - StartAlong(previous->rect_, rows) - ExtentAlong(previous->rect_, rows);
  const int back = std::max(previous->RoomAtEdge(trailing) - std::max(gap, 0), 0);
  const int shift = std::clamp(wanted, -back, RoomAtEdge(leading));
  if (shift == 0) return;
  previous->MoveEdge(trailing, shift);
  MoveEdge(leading, shift);
  parent_->UpdateViewRects();
}

int FrameElement::RoomAtEdge(Edge edge) const {
  int room = std::max(edge.rows ? rect_.height : rect_.width, 0);
  for (const auto& child : children_) {
    const bool at_edge = rows_ != edge.rows || child == (edge.leading ? children_.front() : children_.back());
    if (at_edge) room = std::min(room, child->RoomAtEdge(edge));
  }
  return room;
}

void FrameElement::MoveEdge(Edge edge, int shift) {
  if (edge.leading) StartAlong(rect_, edge.rows) += shift;
  ExtentAlong(rect_, edge.rows) += edge.leading ? -shift : shift;
  for (const auto& child : children_) {
    const bool at_edge = rows_ != edge.rows || child == (edge.leading ? children_.front() : children_.back());
    if (at_edge) child->MoveEdge(edge, shift);
    // Positions are relative to this node, whose corner has moved.
    if (edge.leading) StartAlong(child->rect_, edge.rows) -= shift;
  }
}

}  // namespace torvi
