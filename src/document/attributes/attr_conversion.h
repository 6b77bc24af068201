#pragma once

#include "document/attributes/html_attr_entry.h"
#include "document/dom_event_type.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// Converts an attribute's text to the form in which `element` stores it. A value of kind None is not to be stored.
/// An event handler is counted in the document. `profile` may be null.
HtmlAttrEntry ParseAttributeValue(HtmlElement& element, DocumentProfile* profile, const HtmlTokenAttr& attribute);

/// DomEventType::None for an attribute that is no event handler.
DomEventType EventTypeFromAttrCode(AttrKey key);

/// Sets InternalAttr::FontNumber from the face attribute.
void UpdateFontNumber(HtmlElement& element);

}  // namespace torvi
