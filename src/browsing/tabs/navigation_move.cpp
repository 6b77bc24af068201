/*
 * Finds where the highlight goes for one step in a direction, working from the inside outwards.
 * Run picks the scope around the highlight, a scrolling box or a whole document, and Search looks
 * for a candidate in its visible part, goes down into the frames and boxes it meets and ends by
 * scrolling. When that gives nothing, Run steps out to the enclosing box, frame or frameset and
 * searches again from there. passed_ carries the start and the dead ends from round to round and
 * is not emptied, so one object serves one Run.
 */
#include "browsing/tabs/navigation_move.h"

#include <algorithm>
#include <tuple>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/image_maps.h"
#include "layout/content/scrollable_container.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "prefs/input/input_action.h"

namespace torvi {
namespace {

HtmlElement* FindScrollingAncestor(const HtmlElement& element) {
  return FindElement(Ancestors(element), ShowsScrollbars);
}

Action GetPageAction(NavigationDirection direction) {
  switch (direction) {
    case NavigationDirection::Right: return Action::PageRight;
    case NavigationDirection::Up: return Action::PageUp;
    case NavigationDirection::Left: return Action::PageLeft;
    default: return Action::PageDown;
  }
}

/// In the coordinates of its frameset.
Rect GetFrameRect(const FrameElement& frame) {
  const Rect pixels{frame.GetAbsX(), frame.GetAbsY(), frame.GetWidth(), frame.GetHeight()};
  return frame.GetVisualDevice() ? frame.GetVisualDevice()->ScaleRectToDoc(pixels) : pixels;
}

/// How far along the direction the rectangle starts, and how far along it ends.
int GetNearEdge(const Rect& rect, Point step) {
  // Edges are negated for left and up, so that a larger number lies further along the move. A
  // rectangle from x 10 to 40 starts at 10 and ends at 40 going right, but starts at -40 and ends
  // at -10 going left.
  return step.x > 0 ? rect.x : step.x < 0 ? -rect.Right() : step.y > 0 ? rect.y : -rect.Bottom();
}
int GetFarEdge(const Rect& rect, Point step) { return -GetNearEdge(rect, -step); }

/// How far the rectangle lies beside the line that runs through `point` in the direction.
int GetDistanceFromLine(const Rect& rect, Point point, Point step) {
  return step.x != 0 ? std::max({rect.y - point.y, point.y - rect.Bottom() + 1, 0})
                     : std::max({rect.x - point.x, point.x - rect.Right() + 1, 0});
}

}  // namespace

std::optional<Rect> NavigationMove::GetTargetRect(FramesDocument& document, const HtmlElement& element) {
  const HtmlElement* framed = document.GetHtmlDocument()->GetHighlightBoxElement();
  std::vector<Rect> rects;
  if (element.IsMatchingType(ElementType::Area)) {
    // The shape of an area is placed by the content rectangle of the element with the highlight
    // box, so without layout for that element there is no answer.
    if (!framed || !framed->layout_box() || !framed->layout_box()->GetRectList(document, RectKind::Content, rects))
      return {};
    return AreaNavigationRect(element, *framed, rects.front());
  }
  // An element inside an SVG picture has no box: the picture knows where it drew it.
  if (element.IsSvg() && !element.layout_box()) return SvgSupport::Get().GetElementRect(element);
  LayoutBox* box = (element.IsAncestorOf(framed) ? *framed : element).layout_box();
  if (!box || !box->GetRectList(document, RectKind::Border, rects)) return std::nullopt;
  return rects.front();
}

Rect NavigationMove::GetVisibleRect(const Scope& scope) {
  Rect visible = GetUnclippedVisibleRect(*scope.document);
  // Each scrolling box also clips the boxes inside it, so a box that is scrolled out of an outer
  // one shows nothing even if its own clip is large.
  for (const HtmlElement* each = scope.container; each; each = FindScrollingAncestor(*each)) {
    const VerticalBox& box = *each->layout_box()->AsVerticalBox();
    visible = visible.Intersection(box.GetOverflowClipRect().Offset(box.GetDocumentPosition()));
  }
  return visible;
}

std::optional<NavigationMove::Result> NavigationMove::Run(FramesDocument& document, HtmlElement* start) {
  if (!document.GetHtmlDocument()) return Enter(document);
  HtmlElement* inside = document.GetHtmlDocument()->GetNavigationContainer();
  // A highlight decides the scope; the navigation container counts only without one, and only
  // while it shows scrollbars.
  Scope scope{&document, start ? FindScrollingAncestor(*start) : inside && ShowsScrollbars(*inside) ? inside : nullptr};
  std::optional<Rect> from = start ? GetTargetRect(document, *start) : std::nullopt;
  // A highlight out of sight is no place to start from. It also stays out of `passed_`.
  if (from && !from->Intersects(GetVisibleRect(scope))) from.reset();
  if (request_.from || GetVisibleRect(scope).IsEmpty()) scope.container = nullptr;
  if (request_.from) {
    // One pixel in size, because Search takes an empty rectangle for a missing start.
    from = Rect::At(*request_.from, {1, 1});
  } else if (from) {
    passed_.push_back(start);
  }

  for (;;) {
    if (std::optional<Result> result = Search(scope, from)) return result;
    const FrameElement* frame = scope.document->GetFrameElement();
    const HtmlElement* left = scope.container;
    Rect trace = from.value_or(GetVisibleRect(scope));
    // Climbs until an inline frame is left, trying the neighbours in each frameset on the way. The
    // trace follows into each parent: with a frame offset of (200, 0), a start at (10, 20) becomes
    // (210, 20).
    for (; !left && frame; frame = scope.document->GetFrameElement()) {
      trace = trace.Offset(GetOffsetInParent(*scope.document));
      scope.document = &frame->GetOwner();
      if (frame->IsInlineFrame()) {
        left = frame->GetElement();
      } else if (std::optional<Result> result = CrossFrameset(*scope.document, frame, trace)) {
        return result;
      }
    }
    if (!left || !scope.document->GetHtmlDocument()) return std::nullopt;
    // Seen from outside, the box or frame just searched would be a candidate again.
    passed_.push_back(left);
    scope.container = FindScrollingAncestor(*left);
    from = GetTargetRect(*scope.document, *left);
  }
}

std::optional<NavigationMove::Result> NavigationMove::Search(const Scope& scope, std::optional<Rect> from) {
  const Rect area = GetVisibleRect(scope);
  if (from) from = from->Intersection(area);
  if (!from || from->IsEmpty()) from = GetStartingEdge(area, request_.direction);
  while (const std::optional<NavigationCandidate> candidate = FindNavigationCandidate(
             *scope.document, {request_.direction, filter_, area, *from, scope.container, passed_})) {
    HtmlElement* element = candidate->element;
    if (candidate->kind == NavigationCandidate::Kind::Element) return Result{scope, element, candidate->rect};
    // Both calls may end in a scroll, so a frame or box with nothing to highlight still gives a
    // result if it can move.
    const std::optional<Result> inside =
        candidate->kind == NavigationCandidate::Kind::Frame
            ? Enter(*scope.document->GetFrameTree().FindByElement(*element)->GetCurrentDocument())
            : Search({scope.document, element}, std::nullopt);
    if (inside) return inside;
    // Without this the next round would meet the same dead end again.
    passed_.push_back(element);
  }
  return Scroll(scope);
}

std::optional<NavigationMove::Result> NavigationMove::Enter(FramesDocument& document) {
  if (document.GetFrameTree().IsFrameset())
    return CrossFrameset(document, nullptr, Rect::At(document.GetScrollPosition(), {}));
  if (!document.GetHtmlDocument() || !document.GetLogicalDocument()) return std::nullopt;
  document.GetLogicalDocument()->UpdateLayout();
  return Search({&document, nullptr}, std::nullopt);
}

std::optional<NavigationMove::Result> NavigationMove::CrossFrameset(FramesDocument& frameset, const FrameElement* left,
                                                                    const Rect& from) {
  const Point step = GetUnitStep(request_.direction);
  std::vector<FrameElement*> frames = frameset.GetFrameTree().GetFramesetRoot()->GetSubtree();
  // A frame must start beyond the one that was left. Going right from a frame at x 200, one at x
  // 500 stays, while those at 0 and 200 drop out, including the one that was left.
  std::erase_if(frames, [&](const FrameElement* frame) {
    const FramesDocument* document = frame->GetCurrentDocument();
    return !document || GetUnclippedVisibleRect(*document).IsEmpty() ||
           (left && GetNearEdge(GetFrameRect(*frame), step) <= GetNearEdge(GetFrameRect(*left), step));
  });
  // The nearest start comes first; among equal starts, the frame closest to the line of the move
  // wins.
  std::ranges::stable_sort(frames, {}, [&](const FrameElement* frame) {
    const Rect rect = GetFrameRect(*frame);
    return std::pair(GetNearEdge(rect, step), GetDistanceFromLine(rect, from.Center(), step));
  });
  for (const FrameElement* frame : frames) {
    if (std::optional<Result> result = Enter(*frame->GetCurrentDocument())) return result;
  }
  return Scroll({&frameset, nullptr});
}

bool NavigationMove::IsCutOffAhead(const FramesDocument& document) const {
  const Point step = GetUnitStep(request_.direction);
  const Rect visible = GetUnclippedVisibleRect(document);
  // Going down, a view that ends at 600 but is seen only to 400 is cut off. Going up, one that
  // starts at 0 but is seen from 100 gives -100 < 0.
  return !visible.IsEmpty() && GetFarEdge(visible, step) < GetFarEdge(GetOwnVisibleRect(document), step);
}

std::optional<NavigationMove::Result> NavigationMove::Scroll(const Scope& scope) const {
  if (!request_.may_scroll) return std::nullopt;
  if (scope.container) {
    InputAction action(GetPageAction(request_.direction));
    const bool moved = scope.container->layout_box()->GetScrollableContainer()->OnInputAction(action);
    return moved ? std::optional(Result{scope}) : std::nullopt;
  }
  // The rest of a frame comes into view before its content moves.
  FramesDocument& document = *scope.document;
  // The result names this scope although a parent has moved, so the next move continues in the
  // frame that came into view.
  if (IsCutOffAhead(document) && Scroll({document.GetParentDocument(), nullptr})) return Result{scope};
  PaintDevice* device = document.GetVisualDevice();
  if (!device) return std::nullopt;
  const Rect view = GetOwnVisibleRect(document);
  const Point step = GetUnitStep(request_.direction);
  const int percent = std::clamp(request_.scroll_percent, 1, 100);
  device->GetScroller().CancelPendingScroll();
  // Going down with 50 percent, a view 800 high moves by 400; the zero in the step keeps the other
  // axis still.
  device->GetScroller().ScrollToChecked(
      view.Origin() + Point{step.x * view.width * percent / 100, step.y * view.height * percent / 100});
  // An unchanged view means that there was no room to scroll, which sends Run further outwards.
  return GetOwnVisibleRect(document) != view ? std::optional(Result{scope}) : std::nullopt;
}

}  // namespace torvi
