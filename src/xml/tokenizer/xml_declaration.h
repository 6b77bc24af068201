#pragma once

#include "xml/tokenizer/xml_input_buffer.h"

namespace torvi {

/// What an XML declaration, or the text declaration of an external entity, says.
struct XmlDeclaration {
  enum class Kind { Document, Text };

  /// Reads one, from its "<?xml" on.
  static XmlDeclaration Scan(XmlInputBuffer& input, Kind kind);

  XmlVersion version = XmlVersion::Xml10;
  WideView encoding;
  XmlStandalone standalone = XmlStandalone::NotGiven;
};

}  // namespace torvi
