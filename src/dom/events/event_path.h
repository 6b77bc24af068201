#pragma once

namespace torvi {

class DomNode;
class HtmlElement;

/// The next element up an event's path from `element`, or null at the top. Ancestors that misnested inline markup
/// has already ended before `bound` are passed over, so an event bubbles only through elements that hold it.
HtmlElement* EventParentElement(const HtmlElement& element, const HtmlElement& bound);

/// The element that receives an event aimed at `element`: text and the boxes that layout makes stand for their
/// nearest real ancestor.
HtmlElement& EventTargetElement(HtmlElement& element);

/// The node object whose listeners hear the events at `element`: its own, or for an element of an SVG use's instance
/// that has none yet, the one of the element it copies, whose listeners it shares.
DomNode* EventListenerNode(const HtmlElement& element);

}  // namespace torvi
