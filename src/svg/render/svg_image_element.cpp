#include "svg/render/svg_image_element.h"

#include <cmath>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "images/bitmap.h"
#include "images/inline_image_ref.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

namespace {

Url ImageUrl(const HtmlElement& element) {
  LogicalDocument* document = element.GetRootDocument();
  const std::optional<WideString> href = element.GetAttrAsText(XLinkAttr::Href);
  if (!document || !href || href->empty()) return {};
  return element.ResolveUrlAttr(*href, XLinkAttr::Href, document);
}

}  // namespace

void SvgLoadImageElement(HtmlElement& element) {
  if (!element.IsMatchingType(SvgElementType::Image)) return;
  LogicalDocument* document = element.GetRootDocument();
  FramesDocument* frames = document ? document->profile().frames_document() : nullptr;
  const Url url = ImageUrl(element);
  if (!frames || url.IsEmpty() || !frames->LoadsImages()) return;
  // A picture of the document itself would draw itself without end.
  if (url == document->url()) return;
  IgnoreStatus(frames->LoadInline(url, InlineKind::Image, element) == InlineLoadResult::Refused ? STATUS_ERROR
                                                                                                : STATUS_OK);
}

Status SvgDrawImageElement(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box) {
  const HtmlElement& element = *visit.element;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    return SvgGetLengthAttribute(element, attr, direction, SvgUnitsMode::UserSpaceOnUse, lengths);
  };
  InlineImageRef* reference = element.GetLoadRecord(InternalAttr::ImageLoad);
  const Image image = reference ? reference->GetImage() : Image();
  const Size natural = image.IsEmpty() ? Size{} : image.GetSize();
  SvgRect viewport{length(SvgAttr::X, SvgDirection::Horizontal).value_or(0),
                   length(SvgAttr::Y, SvgDirection::Vertical).value_or(0), 0, 0};
  const std::optional<float> width = length(SvgAttr::Width, SvgDirection::Horizontal);
  const std::optional<float> height = length(SvgAttr::Height, SvgDirection::Vertical);
  // A side left out follows the picture: its own size, or the other side in the picture's proportions.
  if (width && height) {
    viewport.width = *width, viewport.height = *height;
  } else if (!natural.IsEmpty()) {
    const float ratio = static_cast<float>(natural.width) / static_cast<float>(natural.height);
    viewport.width = width ? *width : height ? *height * ratio : static_cast<float>(natural.width);
    viewport.height = height ? *height : width ? *width / ratio : static_cast<float>(natural.height);
  }
  if (viewport.width <= 0 || viewport.height <= 0) return STATUS_OK;
  box.Include(viewport.x, viewport.y);
  box.Include(viewport.x + viewport.width, viewport.y + viewport.height);
  if (!canvas || natural.IsEmpty() || !reference) return STATUS_OK;
  // Shown pictures are kept decoded.
  if (!reference->IsDisplayed()) reference->SetDisplayed(canvas->target_rect());
  image.OnLoadAll();
  const Image::BitmapLock bitmap = image.GetBitmap(reference);
  if (!bitmap) return SVG_STATUS_NOT_READY;
  const SvgRect picture{0, 0, static_cast<float>(natural.width), static_cast<float>(natural.height)};
  SvgMatrix placement;
  SvgRect clip;
  RETURN_IF_ERROR(SvgViewBoxTransform(viewport, &picture, SvgGetAspectRatio(element), placement, clip));
  const SvgPoint from = SvgApply(placement, 0, 0);
  const SvgPoint to = SvgApply(placement, picture.width, picture.height);
  // What a slice pushes out of the viewport is cut off.
  std::optional<Rect> kept_clip = canvas->clip_rect();
  const SvgMatrix& m = canvas->values.transform;
  const bool cut = m.b == 0 && m.c == 0 && !canvas->IsHitTesting();
  if (cut) {
    const SvgBounds area =
        SvgTransformBounds(m, viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height);
    const Rect rect = Rect::FromEdges(
        static_cast<int>(std::floor(area.min_x + 0.5f)), static_cast<int>(std::floor(area.min_y + 0.5f)),
        static_cast<int>(std::floor(area.max_x + 0.5f)), static_cast<int>(std::floor(area.max_y + 0.5f)));
    canvas->SetClipRect(kept_clip ? kept_clip->Intersection(rect) : rect);
  }
  const Status status = canvas->DrawImage(*bitmap, {0, 0, natural.width, natural.height},
                                          {from.x, from.y, to.x - from.x, to.y - from.y}, 1.0f);
  if (cut) canvas->RestoreClipRect(kept_clip);
  return status;
}

}  // namespace torvi
