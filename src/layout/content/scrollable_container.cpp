/*
 * Lays content out behind a clipped window, with bars where the overflow style or the content's
 * size calls for them. Layout repeats until the room reserved for bars agrees with the bars
 * needed. The bars are brought up to date only when they are painted or used. Mouse input and
 * actions go to a bar, which reports to OnScroll, and that ends in ScrollTo, where the offset is
 * changed, saved on the element and repainted.
 */
#include "layout/content/scrollable_container.h"

#include <algorithm>

#include "display/paint_device.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "layout/layout_context.h"
#include "layout/traversal/traversal_object.h"
#include "prefs/input/input_action.h"
#include "style/layout_properties.h"
#include "widgets/forms/scrollbar_widget.h"

namespace torvi {
namespace {

constexpr int kLineStep = 30;
constexpr int kKeyStep = 40;
// A page step leaves this much of the old view in sight: a window 300 high moves by 280.
constexpr int kPageOverlap = 20;
constexpr CssColor kCornerColor = CssColor::FromRgb(0xE0E0E0);

}  // namespace

ScrollableContainer::ScrollableContainer() = default;
ScrollableContainer::~ScrollableContainer() = default;

ScrollbarWidget& ScrollableContainer::GetBar(bool horizontal) const {
  // Index 0 is the vertical bar and 1 the horizontal; OnScroll tells them apart by this. A bar is
  // made on first use, even if only its thickness is asked for.
  std::unique_ptr<ScrollbarWidget>& bar = bars_[horizontal];
  if (!bar) bar = std::make_unique<ScrollbarWidget>(horizontal);
  return *bar;
}

MinMaxWidths ScrollableContainer::ComputeMinMaxWidths(LayoutContext& context) {
  // Only a bar that is certain counts here. Whether Auto needs one is not known before layout.
  const int bar = style().overflow_y == Overflow::Scroll ? GetBar(false).GetThickness() : 0;
  return Container::ComputeMinMaxWidths(context) + bar;
}

void ScrollableContainer::OnNeedsLayout() {
  Container::OnNeedsLayout();
  // Changed content may need fewer bars, so the next layout does not start from the old ones.
  reserved_ = {};
}

BoxEdges ScrollableContainer::GetScrollbarWidths() const {
  BoxEdges widths;
  // Only reserved bars take room from the content. In right-to-left boxes the vertical one stands
  // on the left.
  if (reserved_.vertical) (style().IsRtl() ? widths.left : widths.right) = GetBar(false).GetThickness();
  if (reserved_.horizontal) widths.bottom = GetBar(true).GetThickness();
  return widths;
}

ScrollableContainer::Bars ScrollableContainer::GetNeededBars() const {
  const Rect visible = box().GetOverflowClipRect();
  const Rect all = GetScrollableRect();
  const auto needs = [](Overflow overflow, bool overflows) {
    return overflow == Overflow::Scroll || (overflow == Overflow::Auto && overflows);
  };
  // Content exactly as large as the visible area needs no bar.
  return {needs(style().overflow_y, all.height > visible.height), needs(style().overflow_x, all.width > visible.width)};
}

/// Starts with the bars of last time, so that nested boxes do not each try twice for every try of their parent.
void ScrollableContainer::Layout(LayoutContext& context) {
  document_ = context.rendering;
  FindParentInputContext(*context.device);
  // Taken as saved, since the extent is not known yet. Readers get it clamped by GetScrollOffset.
  offset_ = element().GetSavedScrollPositions();
  positioned_bounds_ = {};
  reserved_.vertical |= style().overflow_y == Overflow::Scroll;
  reserved_.horizontal |= style().overflow_x == Overflow::Scroll;
  for (int attempt = 0;; ++attempt) {
    Container::Layout(context);
    flow_bounds_ = ComputeContentBounds();
    // Brings in the height down to the end of the bottom padding, which the content bounds may
    // stop short of. The strip is one pixel wide so that it adds height and not width.
    flow_bounds_ = flow_bounds_.Union(
        {flow_bounds_.x, 0, 1, GetContentHeight() - box().GetBorderWidths().bottom - GetScrollbarWidths().bottom});
    Bars needed = GetNeededBars();
    // After the first correction bars only come, or they could come and go for ever.
    if (attempt > 0) needed = {needed.vertical || reserved_.vertical, needed.horizontal || reserved_.horizontal};
    // Equal means the layout just made already had the right bars. As bars are only added after
    // the first correction, there are at most four layouts.
    if (std::exchange(reserved_, needed) == needed) return;
    box().BeginLayout(box().space());
  }
}

void ScrollableContainer::FindParentInputContext(PaintDevice& device) {
  VerticalBox* ancestor = box().LayoutParent();
  while (ancestor && !ancestor->GetScrollableContainer()) ancestor = ancestor->LayoutParent();
  // The nearest scrollable ancestor is the parent context; without one it is that of the device's
  // views.
  InputContext* parent =
      ancestor ? static_cast<InputContext*>(ancestor->GetScrollableContainer()) : &device.GetViews().GetInputContext();
  if (GetParentInputContext() != parent) SetParentInputContext(parent);
}

/// Nothing can be scrolled to above the box, or before the start of its lines.
Rect ScrollableContainer::GetScrollableRect() const {
  const Rect visible = box().GetOverflowClipRect();
  const Rect content = flow_bounds_.Union(positioned_bounds_);
  if (content.IsEmpty()) return visible;
  const bool rtl = style().IsRtl();
  // Always contains the visible area, so the limits in ClampOffset never cross. With a visible
  // area from 0 to 200 and content from -50 to 300, the range is 0 to 300 left to right, but -50
  // to 200 right to left.
  return Rect::FromEdges(rtl ? std::min(content.x, visible.x) : visible.x, visible.y,
                         rtl ? visible.Right() : std::max(content.Right(), visible.Right()),
                         std::max(content.Bottom(), visible.Bottom()));
}

// Positioned boxes are laid out last, so the bars that only they need lie over the content.
bool ScrollableContainer::HasVerticalScrollbar() const { return reserved_.vertical || GetNeededBars().vertical; }
bool ScrollableContainer::HasHorizontalScrollbar() const { return reserved_.horizontal || GetNeededBars().horizontal; }

Point ScrollableContainer::ClampOffset(Point offset) const {
  // Zero is in range in both directions, so the rectangles need not be worked out.
  if (offset == Point()) return offset;
  const Rect visible = box().GetOverflowClipRect();
  const Rect all = GetScrollableRect();
  // In a right-to-left box x runs from a negative number up to 0.
  return {std::clamp(offset.x, all.x - visible.x, all.Right() - visible.Right()),
          std::clamp(offset.y, 0, all.Bottom() - visible.Bottom())};
}

Point ScrollableContainer::GetScrollOffset() const { return ClampOffset(offset_); }

bool ScrollableContainer::ScrollTo(Point offset, bool notify) {
  offset = ClampOffset(offset);
  // Both sides are clamped, so another scroll past the end counts as no move. Before the first
  // layout there is no document, and nothing scrolls.
  if (!document_ || offset == GetScrollOffset()) return false;
  offset_ = offset;
  element().SaveScrollPositions(offset);
  box().Invalidate(*document_);
  if (PaintDevice* device = document_->GetView().GetVisualDevice()) device->GetRepaints().FlushInvalidation();
  // Last, so that a handler finds the new offset in place.
  if (notify) document_->GetEvents().HandleEvent(DomEventType::Scroll, element());
  return true;
}

void ScrollableContainer::Traverse(TraversalObject& traversal) {
  // When entry is refused, the content is skipped and there is nothing to leave.
  if (!traversal.EnterScrollable(*this)) return;
  Container::Traverse(traversal);
  traversal.LeaveScrollable(*this);
}

// An absent bar gets an empty rectangle, which the callers test for. Each bar stops short of the
// other: in a padding box of 200 by 100 with bars 16 thick, the vertical one is 84 high and the
// horizontal one 184 wide, leaving a corner of 16 by 16.
Rect ScrollableContainer::GetBarRect(bool horizontal) const {
  const Rect padding = box().GetPaddingRect();
  const int width = HasVerticalScrollbar() ? std::min(GetBar(false).GetThickness(), padding.width) : 0;
  const int height = HasHorizontalScrollbar() ? std::min(GetBar(true).GetThickness(), padding.height) : 0;
  const bool rtl = style().IsRtl();
  if (horizontal) return {padding.x + (rtl ? width : 0), padding.Bottom() - height, padding.width - width, height};
  return {rtl ? padding.x : padding.Right() - width, padding.y, width, padding.height - height};
}

ScrollbarWidget& ScrollableContainer::PrepareBar(bool horizontal) {
  ScrollbarWidget& bar = GetBar(horizontal);
  const Rect visible = box().GetOverflowClipRect();
  const Rect all = GetScrollableRect();
  const Point offset = GetScrollOffset();
  // Setting limits and values may make the bar report a scroll; while this is set, OnScroll
  // ignores it.
  is_updating_bars_ = true;
  if (horizontal) {
    bar.SetLimit(all.x - visible.x, all.Right() - visible.Right(), visible.width);
  } else {
    bar.SetLimit(0, all.Bottom() - visible.Bottom(), visible.height);
  }
  bar.SetSteps(kLineStep, horizontal ? visible.width : visible.height);
  bar.SetValue(horizontal ? offset.x : offset.y);
  bar.SetScrollbarColors(style().scrollbar_colors);
  bar.SetListener(this);
  is_updating_bars_ = false;
  return bar;
}

void ScrollableContainer::PaintScrollbars(PaintDevice& device) {
  const Rect vertical = GetBarRect(false);
  const Rect horizontal = GetBarRect(true);
  if (!vertical.IsEmpty()) PrepareBar(false).PaintAt(device, vertical);
  if (!horizontal.IsEmpty()) PrepareBar(true).PaintAt(device, horizontal);
  // Empty unless both bars are there.
  const Rect corner{vertical.x, horizontal.y, vertical.width, horizontal.height};
  if (!corner.IsEmpty()) device.FillRectWithColor(corner, kCornerColor);
}

bool ScrollableContainer::HandleMouse(DomEventType type, Point point) {
  for (const bool horizontal : {false, true}) {
    const Rect rect = GetBarRect(horizontal);
    if (!rect.Contains(point)) continue;
    ScrollbarWidget& bar = PrepareBar(horizontal);
    if (type == DomEventType::MouseDown) bar.GenerateOnMouseDown(point - rect.Origin(), PointerButton{}, 1);
    if (type == DomEventType::MouseMove) bar.GenerateOnMouseMove(point - rect.Origin());
    // Any event over a bar counts as handled, including types that the bar is not told of.
    return true;
  }
  return false;
}

void ScrollableContainer::OnScroll(Widget& widget, int, int new_value, bool by_user) {
  if (is_updating_bars_) return;
  const Point offset = GetScrollOffset();
  // The other axis keeps its offset. Only a move by the user raises the Scroll event.
  ScrollTo(&widget == bars_[true].get() ? Point{new_value, offset.y} : Point{offset.x, new_value}, by_user);
}

/// Steps glide where the user has asked for smooth scrolling; a jump to either end does not.
bool ScrollableContainer::OnInputAction(InputAction& action) {
  if (!document_) return false;
  // Zero or negative data counts as one step, and the upper limit bounds the products below.
  const int count = std::clamp(action.data, 1, kMaxLayoutWidth);
  const Rect visible = box().GetOverflowClipRect();
  // At least 1, so that a box smaller than the overlap still moves forward.
  const Point page{std::max(visible.width - kPageOverlap, 1), std::max(visible.height - kPageOverlap, 1)};
  // The whole height is far enough to reach either end from any offset.
  const int whole = GetScrollableRect().height;
  struct Move {
    Action action;
    Point by;
    bool smooth = true;
  };
  const Move moves[] = {
      {Action::Scroll, {0, count}},
      {Action::ScrollLeft, {-kKeyStep * count, 0}},
      {Action::ScrollRight, {kKeyStep * count, 0}},
      {Action::ScrollUp, {0, -kKeyStep * count}},
      {Action::ScrollDown, {0, kKeyStep * count}},
      {Action::GoToStart, {0, -whole}, false},
      {Action::GoToEnd, {0, whole}, false},
      {Action::PageUp, {0, -page.y}},
      {Action::PageDown, {0, page.y}},
      {Action::PageLeft, {-page.x, 0}},
      {Action::PageRight, {page.x, 0}},
  };
  const Move* move = std::ranges::find(moves, action.id, &Move::action);
  // False for an action that is no scrolling, as for one that finds no room to move.
  if (move == std::end(moves)) return false;
  // The bars move the content, through OnScroll, and say whether there was room to move.
  bool moved = false;
  if (move->by.x != 0 && HasHorizontalScrollbar()) moved |= PrepareBar(true).ScrollBy(move->by.x, move->smooth);
  if (move->by.y != 0 && HasVerticalScrollbar()) moved |= PrepareBar(false).ScrollBy(move->by.y, move->smooth);
  return moved;
}

std::optional<Rect> ScrollableContainer::GetBoundingRect() const {
  const PaintDevice* device = document_ ? document_->GetView().GetVisualDevice() : nullptr;
  if (!device || (!HasVerticalScrollbar() && !HasHorizontalScrollbar())) return std::nullopt;
  // Turns the clip rectangle from box to document coordinates, then takes off the document's own
  // scroll position.
  return box().GetOverflowClipRect().Offset(box().GetDocumentPosition() - device->GetScroller().GetScrollPosition());
}

}  // namespace torvi
