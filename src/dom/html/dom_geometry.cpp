#include "dom/html/dom_geometry.h"

#include "document/document_context.h"
#include "document/document_frame_tree.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "document/svg_support.h"
#include "document/tree/canvas_backend.h"
#include "document/tree/element_range.h"
#include "document/tree/inline_image_ref.h"
#include "forms/form_object.h"
#include "layout/content/scrollable_container.h"
#include "style/layout_cascade_entry.h"

namespace torvi {
namespace {

using enum ElementType;

LayoutBox* FreshBox(const HtmlElement& element, const DocumentContext& context) {
  if (!context.parts || !context.Contains(element)) return nullptr;
  context.logical_document->UpdateLayout();
  LayoutBox* box = element.layout_box();
  return box && !box->IsLeftOut() ? box : nullptr;
}

Point ViewOrigin(const DocumentRendering& document) { return document.GetView().GetScrollPosition(); }

/// The element that reads the view's scroll position: the root in standards mode, the body in quirks mode. The other
/// one of the two reads as an ordinary box, so that scripts adding up both find the page scrolled once.
bool StandsForView(const HtmlElement& element, const DocumentRendering& document) {
  return element.IsMatchingType(document.GetProfile()->IsQuirksMode() ? Body : Html);
}

Point ScrollPosition(const HtmlElement& element, const DocumentRendering& document) {
  if (StandsForView(element, document)) return ViewOrigin(document);
  if (const FormObject* object = element.GetFormObject()) return object->GetScrollPosition();
  const ScrollableContainer* scrollable = element.layout_box()->GetScrollableContainer();
  return scrollable ? scrollable->GetScrollOffset() : Point();
}

Size MeasuredSize(HtmlElement& element, const DocumentContext& context) {
  if (element.IsMatchingType(Canvas)) {
    const auto* canvas = element.GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend);
    return canvas ? canvas->GetSize() : kDefaultCanvasSize;
  }
  if (const LayoutBox* box = FreshBox(element, context)) return {box->GetWidth(), box->GetHeight()};
  return element.GetLoadRecord() ? element.GetLoadRecord()->GetImage().GetSize() : Size();
}

/// A shape inside an SVG drawing has no box of its own: the drawing knows where it drew it.
std::optional<Rect> DrawnSvgRect(const HtmlElement& element, const DocumentContext& context) {
  SvgSupport* svg = SvgSupport::TryGet();
  if (!svg || !element.IsSvg() || element.layout_box() || !context.parts || !context.Contains(element))
    return std::nullopt;
  return svg->GetElementRect(element);
}

}  // namespace

std::vector<Rect> DomGetClientRects(const HtmlElement& element, const DocumentContext& context) {
  std::vector<Rect> rects;
  if (LayoutBox* box = FreshBox(element, context)) {
    box->GetRectList(*context.parts, RectKind::Border, rects);
    for (Rect& rect : rects) rect = rect.Offset(-ViewOrigin(*context.rendering));
  } else if (const std::optional<Rect> drawn = DrawnSvgRect(element, context)) {
    // A shape's rectangle stays in document coordinates: scrolling does not move it.
    rects.push_back(*drawn);
  }
  return rects;
}

Rect DomGetGeometry(HtmlElement& element, const DocumentContext& context, RectKind kind) {
  LayoutBox* box = FreshBox(element, context);
  if (kind == RectKind::Bounding && !box) {
    const std::optional<Rect> drawn = DrawnSvgRect(element, context);
    return drawn.value_or(Rect());
  }
  Rect rect;
  if (!box || !box->GetRect(*context.parts, kind == RectKind::Bounding ? RectKind::Border : kind, rect)) return {};
  if (kind == RectKind::Bounding) return rect.Offset(-ViewOrigin(*context.rendering));
  if (kind == RectKind::Scroll) {
    const Point position = ScrollPosition(element, *context.rendering);
    // A text area scrolls its text, which its edit widget lays out.
    const FormObject* object = StandsForView(element, *context.rendering) ? nullptr : element.GetFormObject();
    const Size size = object ? object->GetScrollSize().value_or(rect.GetSize()) : rect.GetSize();
    return {position.x, position.y, size.width, size.height};
  }
  // The body is where offsets are counted from, so its own reads 0, 0 whatever its margins: a script that adds up
  // offsetLeft along the offset parents of a box already has the box's place on the page when it reaches the body.
  if (kind == RectKind::Offset && element.IsMatchingType(Body)) return Rect::At({}, rect.GetSize());
  const HtmlElement* origin = kind == RectKind::Offset ? DomGetOffsetParent(element, context) : &element;
  // Quirks-mode pages measure a box that has no offset parent (a fixed one, or the root) from 0, 0.
  if (!origin && context.rendering->GetProfile()->IsQuirksMode()) return Rect::At({}, rect.GetSize());
  Rect outer;
  if (origin && (origin == &element || !origin->IsMatchingType(Body)))
    origin->layout_box()->GetRect(*context.parts, RectKind::Border, outer);
  return rect.Offset({-outer.x, -outer.y});
}

HtmlElement* DomGetOffsetParent(HtmlElement& element, const DocumentContext& context) {
  if (!FreshBox(element, context)) return nullptr;
  LayoutCascadeChain chain;
  const LayoutCascadeEntry* parent =
      LayoutCascadeInit(element, chain, *context.rendering->GetProfile()).FindContainingEntry();
  return parent ? parent->element() : nullptr;
}

void DomSetScroll(HtmlElement& element, const DocumentContext& context, std::optional<int> x, std::optional<int> y) {
  const LayoutBox* box = FreshBox(element, context);
  if (!box) return;
  // Either of the root and the body scrolls the view, and keeps the view's other coordinate.
  const bool scrolls_view = element.IsAnyOf(Html, Body);
  const Point old = scrolls_view ? ViewOrigin(*context.rendering) : ScrollPosition(element, *context.rendering);
  const Point position{x.value_or(old.x), y.value_or(old.y)};
  if (scrolls_view)
    context.rendering->GetViewPosition().ScrollTo(position.x, position.y);
  else if (FormObject* object = element.GetFormObject())
    object->SetScrollPosition(position);
  else if (ScrollableContainer* scrollable = box->GetScrollableContainer())
    scrollable->ScrollTo(position);
}

void DomScrollIntoView(HtmlElement& element, const DocumentContext& context, bool align_top) {
  if (FreshBox(element, context) && context.rendering->GetInteraction())
    context.rendering->GetInteraction()->ScrollToElement(element, align_top ? ScrollAlign::Top : ScrollAlign::Bottom);
}

int DomGetNumericAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr) {
  const std::optional<int32_t> written = element.FindNumberAttr(attr);
  // A canvas is as large as its store, which keeps its old pixels when a new size cannot be had.
  const bool has_store =
      element.IsMatchingType(Canvas) && element.GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend);
  if ((attr == HtmlAttr::Width || attr == HtmlAttr::Height) &&
      (has_store || (element.IsAnyOf(Img, Canvas) && written.value_or(0) <= 0))) {
    const Size size = MeasuredSize(element, context);
    return attr == HtmlAttr::Width ? size.width : size.height;
  }
  if (written) return *written;
  if (attr == HtmlAttr::Maxlength && element.IsMatchingType(Input)) return -1;
  const bool counts_from_one = (attr == HtmlAttr::Start && element.IsMatchingType(Ol)) ||
                               (attr == HtmlAttr::Span && element.IsMatchingType(Colgroup)) ||
                               ((attr == HtmlAttr::Colspan || attr == HtmlAttr::Rowspan) && element.IsAnyOf(Td, Th));
  return counts_from_one ? 1 : 0;
}

ElementScriptEnvironment* DomGetContentEnvironment(const HtmlElement& frame_element, const DocumentContext& context) {
  DocumentParts* shown = context.rendering ? context.rendering->GetFrameTree().FindDocumentOf(frame_element) : nullptr;
  DocumentScriptHost* scripts = DocumentContext(shown).scripts;
  return scripts && IsOk(scripts->ConstructScriptEnvironment()) ? scripts->GetDomEnvironment() : nullptr;
}

}  // namespace torvi
