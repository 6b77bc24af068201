// Bringing an element, a match or the target of a fragment into view.

#include <algorithm>

#include "display/paint_device.h"
#include "display/view_scroller.h"
#include "document/document_frame.h"
#include "document/document_load_progress.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "layout/content/scrollable_container.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"

namespace torvi {
namespace {

/// Of something larger than the view, this much of the view is filled with its start.
constexpr int kOversizePercent = 80;
/// On a device's screen a target is kept this fraction of the view's width inside every edge, so that it is not
/// taken for something cut off.
constexpr int kPlatformViewMarginDivisor = 16;

int CenterIfHidden(int start, int length, int view_start, int view_length) {
  if (start >= view_start && start + length <= view_start + view_length) return view_start;
  if (length > view_length) length = view_length * kOversizePercent / 100;
  return start + length / 2 - view_length / 2;
}

/// Where `view` must move to show `rect`; whoever scrolls keeps that within the content. Aligned to the top or the
/// bottom, the view moves right as far as brings in the element's right edge; it also moves left to an element that
/// lies wholly left of it, which would otherwise stay out of sight.
Point ComputeScrollPosition(const Rect& rect, const Rect& view, ScrollAlign align) {
  if (align == ScrollAlign::CenterIfHidden) {
    return {CenterIfHidden(rect.x, rect.width, view.x, view.width),
            CenterIfHidden(rect.y, rect.height, view.y, view.height)};
  }
  int x = rect.Right() > view.Right() ? rect.Right() - view.width : view.x;
  if (rect.Right() <= x) x = rect.x;
  return {x, align == ScrollAlign::Top ? rect.y : rect.Bottom() - view.height};
}

/// Moves a span as little as it takes to hold another; the other's start wins when it is too long.
int StartContaining(int start, int length, int inner_start, int inner_end) {
  return std::min(std::max(start, inner_end - length), inner_start);
}

/// Where the device's view, `shown`, moves so that `rect` lies within its margins.
Point KeepWithinMargins(const Rect& rect, const Rect& shown) {
  const int margin = shown.width / kPlatformViewMarginDivisor;
  const Rect inner = shown.Inset(margin);
  if (inner.Contains(rect)) return shown.Origin();
  return {StartContaining(inner.x, inner.width, rect.x, rect.Right()) - margin,
          StartContaining(inner.y, inner.height, rect.y, rect.Bottom()) - margin};
}

/// Scrolls the boxes around `element`, innermost first, and returns where `rect` is then.
Rect ScrollEnclosingBoxes(Rect rect, ScrollAlign align, const HtmlElement* element) {
  const LayoutBox* own = element ? element->layout_box() : nullptr;
  if (!own) return rect;
  for (const VerticalBox* box = own->IsVerticalBox() ? own->AsVerticalBox()->GetContainingBox() : own->LayoutParent();
       box; box = box->GetContainingBox()) {
    ScrollableContainer* scrollable = box->GetScrollableContainer();
    if (!scrollable) continue;
    const Rect window = box->GetOverflowClipRect().Offset(box->GetDocumentPosition());
    const Point before = scrollable->GetScrollOffset();
    scrollable->ScrollTo(before + ComputeScrollPosition(rect, window, align) - window.Origin());
    rect = rect.Offset(before - scrollable->GetScrollOffset());
  }
  return rect;
}

bool ScrollDocuments(DocumentRendering& document, Rect rect, ScrollAlign align, const HtmlElement* element) {
  const DocumentView& own_view = document.GetView();
  PaintDevice* device = own_view.IsCurrent() ? own_view.GetVisualDevice() : nullptr;
  if (!device) return false;
  rect = ScrollEnclosingBoxes(rect, align, element);
  const Rect view = GetOwnVisibleRect(document);
  Point wanted = ComputeScrollPosition(rect, view, align);
  if (device->GetViews().GetPlatformView()) wanted = KeepWithinMargins(rect, Rect::At(wanted, view.GetSize()));
  if (wanted != view.Origin()) {
    // While the page loads, the position may only become reachable later.
    ViewScroller& scroller = ScrollerOf(*device);
    scroller.SetPendingScroll(
        {std::max(wanted.x, -document.GetViewPosition().GetNegativeOverflow()), std::max(wanted.y, 0)});
    scroller.ApplyPendingScroll();
    if (document.GetLoadProgress().IsFinishDone()) scroller.FlushPendingScroll();
  }
  const DocumentFrame* frame = document.GetFrameElement();
  if (DocumentRendering* parent = frame ? document.GetParentDocument() : nullptr) {
    const bool parent_scrolls =
        frame->IsInlineFrame() || parent->GetDisplayMode().GetMode().frame_policy != FramePolicy::Normal;
    if (parent_scrolls) ScrollDocuments(*parent, rect.Offset(GetOffsetInParent(document)), align, frame->GetElement());
  }
  return GetOwnVisibleRect(document) != view;
}

bool HasRect(DocumentParts& document, const HtmlElement& element) {
  Rect rect;
  return element.layout_box() && element.layout_box()->GetRect(document, RectKind::Bounding, rect);
}

/// An anchor without content may be on no line; it then stands for what follows it, or else for what precedes it.
HtmlElement* FindNearestWithRect(DocumentParts& document, HtmlElement& target) {
  for (HtmlElement* element = &target; element; element = element->Next()) {
    if (HasRect(document, *element)) return element;
  }
  HtmlElement* element = &target;
  while (element && !HasRect(document, *element)) element = element->Prev();
  return element;
}

}  // namespace

void HtmlDocument::ScrollToElement(HtmlElement& element, ScrollAlign align) {
  LogicalDocument* tree = rendering_.GetLogicalDocument();
  if (!tree) return;
  std::optional<Rect> rect = tree->GetElementRect(element);
  if (SvgSupport* svg = SvgSupport::TryGet(); !rect && svg && element.IsSvg()) rect = svg->GetElementRect(element);
  if (rect) ScrollToRect(*rect, align, &element);
}

bool HtmlDocument::ScrollToRect(const Rect& rect, ScrollAlign align, HtmlElement* element) {
  return ScrollDocuments(rendering_, rect, align, element);
}

void HtmlDocument::SetTargetElement(WideView fragment) {
  LogicalDocument* tree = rendering_.GetLogicalDocument();
  if (!tree || !tree->document_element()) return;
  if (tree->document_element()->IsMatchingType(SvgElementType::Svg)) {
    if (SvgSupport* svg = SvgSupport::TryGet()) svg->NavigateToFragment(*tree->document_element(), fragment);
    return;
  }
  HtmlElement* target = fragment.empty() ? nullptr : tree->GetElementById(fragment);
  if (!target && !fragment.empty()) target = tree->root()->FindByName(fragment);
  if (target != target_element_) {
    Restyle(std::exchange(target_element_, Remember(target)), {});
    Restyle(target, {});
  }
  if (fragment.empty()) rendering_.GetViewPosition().ScrollTo(0, 0);
  tree->UpdateLayout();
  if (!target_element_ || !target_element_->layout_box()) return;
  if (HtmlElement* shown = FindNearestWithRect(parts_, *target_element_)) ScrollToElement(*shown, ScrollAlign::Top);
}

}  // namespace torvi
