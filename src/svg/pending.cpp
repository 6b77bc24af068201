// The SVG engine, switched off: SVG elements keep their attributes as text, and nothing is drawn or animated.

#include "document/html_element.h"
#include "svg/svg_engine.h"
#include "svg/svg_image.h"
#include "svg/values/svg_attribute.h"

namespace torvi {

WideView SvgEngine::GetClassName(const HtmlElement& element) {
  const auto* name = SvgGetValue<SvgStringValue>(element, SvgAttr::Class);
  return name ? WideView(name->text) : WideView();
}
Url SvgEngine::GetHrefUrl(const HtmlElement& element) {
  const auto* href = SvgGetValue<SvgUrlValue>(element, XLinkAttr::Href);
  return href ? element.ResolveUrlAttr(href->text, XLinkAttr::Href) : Url();
}
std::optional<CursorShape> SvgEngine::GetCursor(const HtmlElement&) { return std::nullopt; }
bool SvgEngine::HasSelection(const LogicalDocument&) { return false; }
std::optional<Rect> SvgEngine::GetElementRect(const HtmlElement&) { return std::nullopt; }

void SvgEngine::HandleEvent(FramesDocument&, HtmlElement&, DomEventType) {}
void SvgEngine::OnDocumentCurrentChanged(FramesDocument&, bool) {}

}  // namespace torvi
