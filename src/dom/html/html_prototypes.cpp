// The methods of the HTMLElement prototype and of the prototypes of the HTML element classes.

#include "dom/html/html_prototypes.h"

#include "dom/core/dom_native.h"
#include "dom/html/dom_html_element.h"

namespace torvi {
namespace {

constexpr DomMethod kHtmlElementMethods[] = {
    {DomHTMLElement::toString, "toString", {}},
    {DomHTMLElement::removeNode, "removeNode", {}},
    {DomHTMLElement::insertAdjacentElement, "insertAdjacentElement", "s-"},
};

constexpr DomSelectorMethod kHtmlElementSelectorMethods[] = {
    {DomHTMLElement::InsertAdjacentMarkup, 0, "insertAdjacentHTML", "ss-"},
    {DomHTMLElement::InsertAdjacentMarkup, 1, "insertAdjacentText", "ss-"},
};

}  // namespace

DomPrototypeMethods DomHtmlPrototypeMethods(DomPrototype prototype) {
  if (prototype == DomPrototype::HtmlElement) return {kHtmlElementMethods, kHtmlElementSelectorMethods};
  return {};
}

}  // namespace torvi
