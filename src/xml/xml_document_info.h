#pragma once

#include <optional>

#include "xml/names/xml_characters.h"
#include "xml/xml_dtd.h"

namespace torvi {

enum class XmlStandalone : uint8_t { NotGiven, Yes, No };

/// What a document's XML declaration and DOCTYPE said.
struct XmlDocumentInfo {
  bool has_xml_declaration = false;
  XmlVersion version = XmlVersion::Xml10;
  XmlStandalone standalone = XmlStandalone::NotGiven;
  WideString encoding;

  bool has_doctype = false;
  WideString doctype_name;
  XmlExternalId external_id;
  std::optional<WideString> internal_subset;  ///< Only when the parser was asked to keep it.
  Ref<XmlDtd> dtd;
};

}  // namespace torvi
