/*
 * Connects a view's painting to its device, with layout and pending invalidations settled before
 * drawing.
 */
#include "display/paint_device/view_paint_listener.h"

#include "display/paint_device.h"
#include "document/document_rendering.h"

namespace torvi {

// Invalidations are flushed even when layout is incomplete; without a document the view counts as
// ready.
bool ViewPaintListener::PreparePaint() {
  DocumentRendering* const document = device_.GetRendering();
  const bool ready = !document || document->PreparePaint() != STATUS_LAYOUT_INCOMPLETE;
  device_.GetRepaints().FlushInvalidation();
  return ready;
}

void ViewPaintListener::Paint(const Rect& rect, Painter& painter, ContentView&, Point origin) {
  device_.Paint(rect, painter, origin);
}

}  // namespace torvi
