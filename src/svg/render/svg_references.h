#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class FramesDocument;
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
/// The element of the document that the hidden frame of `holder` loaded with the id `fragment`, or its root element
/// for an empty one; null unless that document has been parsed and the element is SVG.
HtmlElement* SvgFindElementInFrame(FramesDocument& frames, HtmlElement& holder, WideView fragment);
/// Whether what `element` needs before it is drawn has arrived: the resources of the elements that
/// externalResourcesRequired asks to wait for, its own or, for a container, those of what it holds.
bool SvgExternalResourcesReady(const HtmlElement& element);
/// Starts loading the other document that the xlink:href of a use, tref, textPath or the like names, as soon as the
/// element is there, so that what waits for it need not be drawn first.
void SvgLoadElementResources(HtmlElement& element);
/// The element that the xlink:href of `element` designates; `had_reference` tells whether there was one.
HtmlElement* SvgGetHrefTarget(SvgDocumentContext* document, const HtmlElement& element, bool* had_reference = nullptr);

}  // namespace torvi
