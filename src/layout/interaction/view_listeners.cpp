#include "layout/interaction/view_listeners.h"

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "layout/layout_workplace.h"

namespace torvi {

bool ViewPaintListener::PreparePaint() {
  FramesDocument* const document = device_.GetDocument();
  const bool ready = !document || document->PreparePaint() != STATUS_LAYOUT_INCOMPLETE;
  device_.FlushInvalidation();
  return ready;
}

void ViewPaintListener::Paint(const Rect& rect, Painter& painter, ContentView&, Point origin) {
  device_.Paint(rect, painter, origin);
}

void ViewScrollListener::OnScrollPositionChanged() {
  if (FramesDocument* document = device_.GetDocument())
    document->OnViewScrolled(device_.GetScroller().GetScrollPosition());
}

void ViewScrollListener::OnScrollbarMoved(bool horizontal, int value, bool by_user) {
  if (by_user) device_.GetScroller().CancelPendingScroll();
  const Point position = device_.GetScroller().GetScrollPosition();
  device_.GetScroller().ScrollTo(horizontal ? Point{value, position.y} : Point{position.x, value});
  if (FramesDocument* document = device_.GetDocument()) document->HandleDocumentEvent(DomEventType::Scroll);
}

}  // namespace torvi
