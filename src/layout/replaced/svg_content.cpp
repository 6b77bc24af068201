/*
 * Sizes and paints an svg root as a replaced box, leaving the drawing itself to the SVG engine.
 * Layout asks for the intrinsic size, then OnSized passes on a changed viewport and lays out the
 * embedded HTML; Paint later draws into the content box. The last viewport and zoom are remembered
 * so that the image hears only of changes.
 */
#include "layout/replaced/svg_content.h"

#include <utility>

#include "display/paint_device.h"
#include "document/document_frame.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "document/svg_support.h"
#include "layout/boxes/positioned_layout.h"
#include "layout/boxes/vertical_box.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"

namespace torvi {

SvgImage* SvgContent::FindImage() {
  SvgSupport* svg = SvgSupport::TryGet();
  return svg ? svg->GetSvgImage(element()) : nullptr;
}

// With images off the sides are set but empty. Without an image they are unset, for which
// ComputeReplacedSize has its default of 300x150.
IntrinsicSize SvgContent::GetIntrinsicSize(LayoutContext& context) {
  const DocumentRendering& document = *context.rendering;
  if (!document.GetDisplayMode().ShowsImages()) return IntrinsicSize::Independent({});
  if (const LayoutWorkplace* workplace = document.GetLayoutWorkplace();
      workplace && DrawingFillsFrame(document, element()))
    return IntrinsicSize::Independent({workplace->GetViewportWidth(), workplace->GetViewportHeight()});
  SvgImage* image = FindImage();
  if (!image) return {};
  const SvgImage::Dimensions dimensions = image->GetDimensions();
  return {dimensions.width, dimensions.height, dimensions.ratio, dimensions.width_percent, dimensions.height_percent};
}

void SvgContent::OnSized(LayoutContext& context, Size) {
  const Size viewport = box().GetContentRect().GetSize();
  SvgImage* image = FindImage();
  // The exchange stands first so that the viewport is stored even when there is no image to tell.
  if (std::exchange(viewport_, viewport) != viewport && image) image->OnViewportChanged();
  LayOutForeignObjects(context);
}

void SvgContent::LayOutForeignObjects(LayoutContext& context) {
  SvgSupport* svg = SvgSupport::TryGet();
  if (!svg) return;
  const HtmlElement* const end = element().NextSibling();
  for (HtmlElement* element = this->element().Next(); element && element != end;) {
    if (!IsForeignContentRoot(*element)) {
      element = element->Next();
      continue;
    }
    // A foreign root without a vertical box is passed over.
    if (VerticalBox* box = element->layout_box() ? element->layout_box()->AsVerticalBox() : nullptr) {
      const Size size = svg->GetForeignObjectSize(*element);
      const LayoutSpace space{{size.width, size.height}, size.width, size.height};
      // A box already laid out for this space is left alone, positioned content included.
      if (!box->IsLaidOutFor(space)) {
        box->Layout(context, space);
        PositionedLayout positioned(context, size, 100);
        positioned.Run(*box);
      }
    }
    // Steps past the foreign root's contents, which its own box lays out.
    element = element->NextSibling();
  }
}

void SvgContent::Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) {
  SvgImage* image = document.GetDisplayMode().ShowsImages() ? FindImage() : nullptr;
  if (!image) return;
  // The image learns of a new scale before it paints. A first paint at 100 sends no notice, one at
  // 150 does.
  if (std::exchange(painted_zoom_, device.GetScale()) != device.GetScale()) image->OnZoomChanged();
  const Rect viewport = box().GetContentRect();
  image->Paint(device, viewport, viewport.Intersection(area));
}

}  // namespace torvi
