/*
 * Sizes a canvas element for layout and paints its backend into the content rectangle of the box;
 * while the document shows no images, it takes no space and draws nothing.
 */
#include "layout/replaced/canvas_content.h"

#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/tree/canvas_backend.h"
#include "layout/layout_context.h"

namespace torvi {
namespace {

CanvasBackend* GetBackend(const HtmlElement& canvas) {
  return canvas.GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend);
}

}  // namespace

IntrinsicSize CanvasContent::GetIntrinsicSize(LayoutContext& context) {
  if (!context.rendering->GetDisplayMode().ShowsImages()) return IntrinsicSize::Independent({});
  const CanvasBackend* backend = GetBackend(element());
  // Only a backend fixes the proportions; without one the default size applies, with width and
  // height independent.
  return backend ? IntrinsicSize::Proportional(backend->GetSize()) : IntrinsicSize::Independent(kDefaultCanvasSize);
}

void CanvasContent::Paint(DocumentRendering& document, PaintDevice& device, const Rect&) {
  CanvasBackend* backend = document.GetDisplayMode().ShowsImages() ? GetBackend(element()) : nullptr;
  // Nothing is drawn before the element has a backend.
  if (backend) backend->Paint(device, box().GetContentRect());
}

}  // namespace torvi
