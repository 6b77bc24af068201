/*
 * Reads and replaces an element's parsed style and media values: the getters return a bare
 * pointer, null when the element has no such value, and the setters wrap the given object in a new
 * attribute value.
 */
#include "style/style_attributes.h"

#include "document/html_element.h"

namespace torvi {
namespace {

// SVG elements keep style under a key of their own vocabulary, so reads and writes must both pick
// the key here.
AttrKey StyleKey(const HtmlElement& element) {
  return element.IsSvg() ? AttrKey(SvgAttr::Style) : AttrKey(HtmlAttr::Style);
}

}  // namespace

CssDeclarationList* GetStyleDeclarations(const HtmlElement& element) {
  const auto* style = element.GetObjectAttr<StyleAttrValue>(StyleKey(element));
  return style ? style->declarations.get() : nullptr;
}

void SetStyleDeclarations(HtmlElement& element, CssDeclarationList& declarations) {
  element.SetAttr(StyleKey(element), AttrValue::Object(std::make_unique<StyleAttrValue>(&declarations, u"")));
}

MediaQueryList* GetMediaQueryList(const HtmlElement& element) {
  auto* media = element.GetObjectAttr<MediaAttrValue>(HtmlAttr::Media);
  return media ? &media->list : nullptr;
}

void SetMediaQueryList(HtmlElement& element, const MediaQueryList& list) {
  element.SetAttr(HtmlAttr::Media, AttrValue::Object(std::make_unique<MediaAttrValue>(list, u"")));
}

}  // namespace torvi
