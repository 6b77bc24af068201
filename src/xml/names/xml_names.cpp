/*
 * Splits and joins qualified names and tells which attributes are IDs.
 */
#include "xml/names/xml_names.h"

namespace torvi {

WideString XmlNameRef::QName() const {
  return prefix.empty() ? WideString(local_part) : Concat(prefix, u':', local_part);
}

// "a:b:c" gives prefix "a" and local part "b:c", while ":a" and "a:" stay whole as local parts.
// The URI is left empty.
XmlNameRef XmlQNameSplit(WideView qualified_name) {
  const size_t colon = qualified_name.find(u':', 1);
  if (colon == WideView::npos || colon + 1 == qualified_name.size()) return {.local_part = qualified_name};
  return {.local_part = qualified_name.substr(colon + 1), .prefix = qualified_name.substr(0, colon)};
}

bool XmlIsIdAttribute(const XmlNameRef& attribute, const XmlNameRef& element) {
  if (attribute.local_part != u"id") return false;
  if (!attribute.uri.empty()) return attribute.uri == kXmlNamespaceUri;
  // In XSLT a plain "id" counts only on the two names of the root element.
  if (element.uri == kXsltNamespaceUri)
    return element.local_part == u"stylesheet" || element.local_part == u"transform";
  return element.uri == kXhtmlNamespaceUri || element.uri == kSvgNamespaceUri || element.uri == kWmlNamespaceUri;
}

}  // namespace torvi
