// Names in XML namespaces. Throughout, an empty URI or prefix stands for none.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

inline constexpr WideView kXmlNamespaceUri = u"http://www.w3.org/XML/1998/namespace";
inline constexpr WideView kXmlnsNamespaceUri = u"http://www.w3.org/2000/xmlns/";
inline constexpr WideView kXhtmlNamespaceUri = u"http://www.w3.org/1999/xhtml";
inline constexpr WideView kSvgNamespaceUri = u"http://www.w3.org/2000/svg";
inline constexpr WideView kWmlNamespaceUri = u"http://www.wapforum.org/2001/wml";
inline constexpr WideView kXlinkNamespaceUri = u"http://www.w3.org/1999/xlink";
inline constexpr WideView kXsltNamespaceUri = u"http://www.w3.org/1999/XSL/Transform";

/// A name whose texts are borrowed.
struct XmlNameRef {
  WideView uri;
  WideView local_part;
  WideView prefix;

  /// "prefix:local", or the local part alone.
  WideString QName() const;
  bool SameExpandedName(const XmlNameRef& other) const { return local_part == other.local_part && uri == other.uri; }
  bool SameQName(const XmlNameRef& other) const { return local_part == other.local_part && prefix == other.prefix; }
  /// Whether an attribute of this name is "xmlns" or "xmlns:something".
  bool IsNamespaceDeclaration() const { return (prefix.empty() ? local_part : prefix) == u"xmlns"; }
  /// The prefix that such an attribute declares.
  WideView DeclaredPrefix() const { return prefix.empty() ? WideView() : local_part; }
  bool operator==(const XmlNameRef&) const = default;
};

struct XmlExpandedName {
  WideString uri;
  WideString local_part;

  bool operator==(const XmlExpandedName&) const = default;
};

/// An expanded name with the prefix that it was written with.
struct XmlCompleteName : XmlExpandedName {
  XmlCompleteName() = default;
  explicit XmlCompleteName(const XmlNameRef& name)
      : XmlExpandedName{WideString(name.uri), WideString(name.local_part)}, prefix(name.prefix) {}

  XmlNameRef AsRef() const { return {uri, local_part, prefix}; }
  bool operator==(const XmlCompleteName&) const = default;

  WideString prefix;
};

/// Splits at the first colon that is neither the first character nor the last.
XmlNameRef XmlQNameSplit(WideView qualified_name);

/// xml:id, or a plain "id" on an element of a vocabulary that defines it as an ID.
bool XmlIsIdAttribute(const XmlNameRef& attribute, const XmlNameRef& element);

}  // namespace torvi
