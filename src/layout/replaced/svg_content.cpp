#include "layout/replaced/svg_content.h"

#include <utility>

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "layout/layout_context.h"
#include "svg/svg_engine.h"
#include "svg/svg_image.h"

namespace torvi {

IntrinsicSize SvgContent::GetIntrinsicSize(LayoutContext& context) {
  if (!context.frames_doc->ShowsImages()) return IntrinsicSize::Independent({});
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

void SvgContent::Paint(FramesDocument& frames_doc, PaintDevice& device, const Rect& area) {
  SvgImage* image = frames_doc.ShowsImages() ? SvgEngine::GetSvgImage(element()) : nullptr;
  if (!image) return;
  if (std::exchange(painted_zoom_, device.GetScale()) != device.GetScale()) image->OnZoomChanged();
  const Rect viewport = box().GetContentRect();
  image->Paint(device, viewport, viewport.Intersection(area));
}

}  // namespace torvi
