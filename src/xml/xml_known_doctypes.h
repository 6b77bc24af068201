// What the identifiers of the well-known DTDs imply, without the DTDs being read.
#pragma once

#include <span>

#include "xml/xml_dtd.h"

namespace torvi {

/// The published system identifier of a known public identifier; otherwise the given one, or empty.
WideView XmlDtdCanonicalSystemId(const XmlExternalId& id);

bool XmlDtdIsXhtml(const XmlExternalId& id);
bool XmlDtdIsSvg(const XmlExternalId& id);
bool XmlDtdIsWml1(const XmlExternalId& id);

/// Empty unless the DOCTYPE is XHTML or SVG.
WideView XmlDtdDefaultNamespace(const XmlExternalId& id);
WideView XmlDtdRootElementName(const XmlExternalId& id);

struct XmlDtdImpliedAttribute {
  WideView name;
  WideView value;
};

/// The namespace declarations that the DTD would give an element of that name.
std::span<const XmlDtdImpliedAttribute> XmlDtdImpliedAttributes(const XmlExternalId& id, WideView element_name);

}  // namespace torvi
