#include "layout/replaced/canvas_content.h"

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "layout/layout_context.h"
#include "vector/canvas_backend.h"

namespace torvi {
namespace {

CanvasBackend* GetBackend(const HtmlElement& canvas) {
  return canvas.GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend);
}

}  // namespace

IntrinsicSize CanvasContent::GetIntrinsicSize(LayoutContext& context) {
  if (!context.frames_doc->ShowsImages()) return IntrinsicSize::Independent({});
  const CanvasBackend* backend = GetBackend(element());
  return backend ? IntrinsicSize::Proportional(backend->GetSize()) : IntrinsicSize::Independent(kDefaultCanvasSize);
}

void CanvasContent::Paint(FramesDocument& frames_doc, PaintDevice& device, const Rect&) {
  CanvasBackend* backend = frames_doc.ShowsImages() ? GetBackend(element()) : nullptr;
  if (backend) backend->Paint(device, box().GetContentRect());
}

}  // namespace torvi
