#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;
class LogicalDocument;
class SvgDocumentContext;

/// The first element of the document whose id is `id`; null when none.
HtmlElement* SvgFindElementById(LogicalDocument* document, WideView id);
/// Also reads the form xpointer(id('name')).
HtmlElement* SvgFindElementByPointer(LogicalDocument* document, WideView text);
/// The element that a reference such as "#id", "url(#id)" or "other.svg#id" written on `element` designates, or
/// null. Another document is loaded on first use and answers nothing until it has arrived.
HtmlElement* SvgGetReferencedElement(SvgDocumentContext* document, const HtmlElement& element, WideView reference);
/// The element that the xlink:href of `element` designates; `had_reference` tells whether there was one.
HtmlElement* SvgGetHrefTarget(SvgDocumentContext* document, const HtmlElement& element, bool* had_reference = nullptr);

}  // namespace torvi
