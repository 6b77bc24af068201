// Which SVG element lies under a point, and what the user's focus may rest on.

#include <cmath>

#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_render_job.h"
#include "svg/render/svg_traversal.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_text_selection.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"

namespace torvi {

// The search is a paint of the whole drawing into a canvas of one pixel, which records the element
// it meets at the point. The point is in the pixels of the render job, so callers scale it first,
// as FindElementAtPoint does. Null means that nothing was hit, but also that the canvas or the
// walk failed.
HtmlElement* SvgEngine::HitTestPoint(SvgDocumentContext& document, SvgPoint point) {
  std::unique_ptr<SvgCanvas> canvas;
  if (IsError(SvgCanvas::Create({1, 1}, canvas))) return nullptr;
  const SvgRenderJob* job = document.GetRenderJob();
  const float scale = job ? job->scale() : 1.0f;
  const Size size = job ? job->size() : Size{};
  canvas->Reset(document.tolerance());
  canvas->values.transform = document.GetCanvasTransform(scale);
  canvas->BeginHitPoint(point);
  const Point pixel{static_cast<int>(point.x), static_cast<int>(point.y)};
  canvas->SetClipRect({pixel.x, pixel.y, 1, 1});
  // The viewport is in units before scaling: a job 800 pixels wide at scale 2 gives 400. Without a
  // job it is empty.
  SvgViewportSize viewport{static_cast<float>(size.width) / scale, static_cast<float>(size.height) / scale};
  SvgTraversal walk;
  if (IsError(walk.SetUpPaint(document.root(), &document, canvas.get(), &viewport, nullptr, {}, nullptr)))
    return nullptr;
  if (IsError(walk.Run(false))) return nullptr;
  return canvas->hit_element();
}

// The caller gets an element in every case: `svg` itself stands in when it has no document context
// or when nothing is hit.
HtmlElement& SvgEngine::FindElementAtPoint(DocumentParts&, HtmlElement& svg, Point point) {
  SvgElementContext* context = SvgElementContext::Get(svg);
  SvgDocumentContext* document = context ? context->AsDocumentContext() : nullptr;
  if (!document) return svg;
  const SvgRenderJob* job = document->GetRenderJob();
  const float scale = job ? job->scale() : 1.0f;
  // The half moves the point to the middle of its pixel. At scale 2, a coordinate of 10 becomes
  // 20.5, which HitTestPoint cuts to pixel 20 for its clip.
  const SvgPoint pixel{static_cast<float>(point.x) * scale + 0.5f, static_cast<float>(point.y) * scale + 0.5f};
  HtmlElement* hit = HitTestPoint(*document, pixel);
  // The hit test has found the character under the pointer; a drag that selects text follows it.
  if (SvgTextSelection* selection = document->text_selection()) {
    if (selection->IsDragging())
      selection->OnPointerMove(pixel);
    else
      selection->SetPointerPosition(pixel);
  }
  if (!hit) return svg;
  if (hit->IsText() && hit->parent()) hit = hit->parent();
  return *hit;
}

// The answer rests on the screen rectangle that the element's context holds, so an element whose
// rectangle is invalid or empty has none.
std::optional<Rect> SvgEngine::GetElementRect(const HtmlElement& element) {
  const SvgElementContext* context = SvgElementContext::Get(element);
  SvgDocumentContext* document = SvgDocumentContext::Find(element);
  if (!context || !document || !context->IsScreenRectValid() || context->screen_rect().IsEmpty()) return std::nullopt;
  LogicalDocument* tree = document->root().GetRootDocument();
  const std::optional<Rect> root = tree ? tree->GetElementRect(document->root()) : std::nullopt;
  if (!root) return std::nullopt;
  // The rectangle is in the pixels of the document's render job, which draws the root's box at its scale.
  const SvgRenderJob* job = document->GetRenderJob();
  const float scale = job && job->scale() > 0 ? job->scale() : 1.0f;
  const Rect& screen = context->screen_rect();
  // Floor, not truncation, keeps elements that begin left of or above the root covered: at scale
  // 2, pixel -3 gives -2, where truncation would give -1.
  const auto units = [&](int pixels) { return static_cast<int>(std::floor(static_cast<float>(pixels) / scale)); };
  // The added unit covers an edge that falls inside a unit. At scale 2 with the root at 100, pixel
  // edges 5 and 9 become 102 and 105.
  return Rect::FromEdges(root->x + units(screen.x), root->y + units(screen.y), root->x + units(screen.Right()) + 1,
                         root->y + units(screen.Bottom()) + 1);
}

bool SvgEngine::PaintFocusHighlight(PaintDevice& device, const HtmlElement& element, bool paint) {
  const SvgDocumentContext* document = SvgDocumentContext::Find(element);
  if (!document) return false;
  if (document->root().GetAttrAsText(SvgAttr::FocusHighlight) == u"none") return false;
  // The kind of element is judged on the source, but the rectangle below is taken from `element`
  // itself, since a copy has its own place on the screen.
  const HtmlElement& source = SvgGetSourceElement(element);
  if (source.IsAnyOf(SvgElementType::Text, SvgElementType::Tspan, SvgElementType::Tref, SvgElementType::TextPath,
                     SvgElementType::TextArea, SvgElementType::AltGlyph))
    return false;
  const std::optional<Rect> rect = GetElementRect(element);
  if (!rect) return false;
  if (paint)
    device.GetHighlight().DrawActiveElement(*rect);
  else
    device.GetHighlight().InvalidateActiveElement(*rect);
  return true;
}

// The order of the tests is the order of precedence: animation elements and defs refuse even
// focusable="true", a selection wins over focusable="false", and the attribute wins over what
// links, editable text and listeners would get by default.
bool SvgEngine::IsFocusable(DocumentParts*, const HtmlElement& copy) {
  if (!copy.IsSvg()) return false;
  const HtmlElement& element = SvgGetSourceElement(copy);
  if (element.IsAnyOf(SvgElementType::Set, SvgElementType::Animate, SvgElementType::AnimateColor,
                      SvgElementType::AnimateMotion, SvgElementType::AnimateTransform, SvgElementType::Defs))
    return false;
  // The text that holds a selection keeps the focus that the selection gave it.
  if (const SvgDocumentContext* document = SvgDocumentContext::Find(element))
    if (const SvgTextSelection* selection = document->text_selection();
        selection && selection->root() == &element && !selection->IsEmpty())
      return true;
  // A missing attribute, or a value other than the two below, leaves the decision to the defaults
  // that follow.
  const std::optional<WideString> focusable = element.GetAttrAsText(SvgAttr::Focusable);
  if (focusable == u"true") return true;
  if (focusable == u"false") return false;
  if (element.IsMatchingType(SvgElementType::A)) return true;
  if (element.IsAnyOf(SvgElementType::Text, SvgElementType::TextArea) &&
      element.GetAttrAsText(SvgAttr::Editable) == u"simple")
    return true;
  // An element that listens for the focus wants it.
  for (DomEventType type :
       {DomEventType::Focus, DomEventType::Blur, DomEventType::DomFocusIn, DomEventType::DomFocusOut,
        DomEventType::DomActivate, DomEventType::FocusIn, DomEventType::FocusOut, DomEventType::Activate})
    if (element.HasEventHandler(type)) return true;
  return false;
}

}  // namespace torvi
