// Where elements are, for scripts. Each of these runs a pending reflow first.
#pragma once

#include <vector>

#include "document/html_element.h"
#include "layout/boxes/layout_box.h"

namespace torvi {

class ElementScriptEnvironment;

/// One rectangle for each line that the element is on, relative to the view. A shape inside an SVG drawing, which
/// has no box of its own, gives where the drawing drew it, in document coordinates, here and as its bounding one.
std::vector<Rect> DomGetClientRects(const HtmlElement& element, const DocumentContext& context);
/// A rectangle of the element's box; empty without a box. RectKind::Bounding is relative to the view, Offset to the
/// offset parent, and Scroll starts at the scroll position.
Rect DomGetGeometry(HtmlElement& element, const DocumentContext& context, RectKind kind);
HtmlElement* DomGetOffsetParent(HtmlElement& element, const DocumentContext& context);
/// HTML and BODY scroll the view.
void DomSetScroll(HtmlElement& element, const DocumentContext& context, std::optional<int> x, std::optional<int> y);
void DomScrollIntoView(HtmlElement& element, const DocumentContext& context, bool align_top);

/// An attribute as a number, with the default or the measured value that scripts get when it is absent.
int DomGetNumericAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr);

/// The script environment of the document in a FRAME or IFRAME, made if need be.
ElementScriptEnvironment* DomGetContentEnvironment(const HtmlElement& frame_element, const DocumentContext& context);

}  // namespace torvi
