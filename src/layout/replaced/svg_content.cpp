#include "layout/replaced/svg_content.h"

#include <utility>

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/logical_document.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "svg/svg_engine.h"
#include "svg/svg_image.h"

namespace torvi {

/// A drawing that a picture or an object shows fills the frame that it stands in.
bool SvgContent::FillsFrame(const FramesDocument& frames_doc, const HtmlElement& element) {
  const FrameElement* frame = frames_doc.GetFrameElement();
  const LogicalDocument* document = frames_doc.GetLogicalDocument();
  return frame && frame->IsInReplacedContent() && document && document->document_element() == &element;
}

IntrinsicSize SvgContent::GetIntrinsicSize(LayoutContext& context) {
  if (!context.frames_doc->ShowsImages()) return IntrinsicSize::Independent({});
  if (FillsFrame(*context.frames_doc, element()) && context.frames_doc->GetLayoutWorkplace())
    return IntrinsicSize::Independent({context.frames_doc->GetLayoutWorkplace()->GetViewportWidth(),
                                       context.frames_doc->GetLayoutWorkplace()->GetViewportHeight()});
  SvgImage* image = SvgEngine::GetSvgImage(element());
  if (!image) return {};
  const SvgImage::Dimensions dimensions = image->GetDimensions();
  return {dimensions.width, dimensions.height, dimensions.ratio};
}

void SvgContent::OnSized(LayoutContext&, Size) {
  const Size viewport = box().GetContentRect().GetSize();
  SvgImage* image = SvgEngine::GetSvgImage(element());
  if (std::exchange(viewport_, viewport) != viewport && image) image->OnViewportChanged();
}

void SvgContent::Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) {
  SvgImage* image = document.ShowsImages() ? SvgEngine::GetSvgImage(element()) : nullptr;
  if (!image) return;
  if (std::exchange(painted_zoom_, device.GetScale()) != device.GetScale()) image->OnZoomChanged();
  const Rect viewport = box().GetContentRect();
  image->Paint(device, viewport, viewport.Intersection(area));
}

}  // namespace torvi
