/*
 * Carries scrolling both ways: a new position of the view is reported to the document's events,
 * and a moved scrollbar scrolls the view and then raises the document's scroll event.
 */
#include "display/view_scroll_listener.h"

#include "display/paint_device.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/dom_event_type.h"

namespace torvi {

void ViewScrollListener::OnScrollPositionChanged() {
  if (DocumentRendering* document = device_.GetRendering())
    document->GetEvents().OnViewScrolled(device_.GetScroller().GetScrollPosition());
}

void ViewScrollListener::OnScrollbarMoved(bool horizontal, int value, bool by_user) {
  // A pending scroll would later pull the view away from where the user put it. The bar moves
  // along one axis, so the other coordinate is kept.
  if (by_user) device_.GetScroller().CancelPendingScroll();
  const Point position = device_.GetScroller().GetScrollPosition();
  device_.GetScroller().ScrollTo(horizontal ? Point{value, position.y} : Point{position.x, value});
  if (DocumentRendering* document = device_.GetRendering())
    document->GetEvents().HandleDocumentEvent(DomEventType::Scroll);
}

}  // namespace torvi
