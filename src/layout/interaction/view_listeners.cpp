/*
 * Keeps a document informed of its view's scrolling: a moved scrollbar scrolls the device along
 * one axis and raises a scroll event, and a changed position is reported to the document.
 */
#include "layout/interaction/view_listeners.h"

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "layout/layout_workplace.h"

namespace torvi {

void ViewScrollListener::OnScrollPositionChanged() {
  if (FramesDocument* document = device_.GetDocument())
    document->OnViewScrolled(device_.GetScroller().GetScrollPosition());
}

void ViewScrollListener::OnScrollbarMoved(bool horizontal, int value, bool by_user) {
  // A move that the user did not make leaves a pending scroll in place.
  if (by_user) device_.GetScroller().CancelPendingScroll();
  const Point position = device_.GetScroller().GetScrollPosition();
  device_.GetScroller().ScrollTo(horizontal ? Point{value, position.y} : Point{position.x, value});
  if (FramesDocument* document = device_.GetDocument()) document->HandleDocumentEvent(DomEventType::Scroll);
}

}  // namespace torvi
