#pragma once

#include <string_view>
#include <vector>

#include "xml/xml_token.h"

namespace torvi {

enum class XmlErrorCode {
#define XML_ERROR(name, message, anchor, standard) name,
#include "xml/xml_errors.inc"
#undef XML_ERROR
};

/// Why a document is not well formed, and where.
struct XmlError {
  XmlErrorCode code = XmlErrorCode::InvalidSyntax;
  XmlRange location;
  XmlRange related;  ///< The start tag of a mismatched end tag, or the earlier of two equal attributes.
};

struct XmlErrorText {
  std::string_view message;
  std::string_view standard_url;  ///< The recommendation that states the rule.
  std::string_view anchor;        ///< The rule's fragment identifier there; may be empty.
};

XmlErrorText XmlErrorMessage(XmlErrorCode code);

/// The lines around an error, cut at the markers. Every line ends with one RestOfLine.
struct XmlErrorExcerpt {
  enum class Kind { ErrorStart, ErrorEnd, RelatedStart, RelatedEnd, Text, RestOfLine };
  struct Item {
    Kind kind;
    XmlLocation location;
    WideString text;
  };

  std::vector<Item> items;
};

/// Takes `line_count` lines of `text` around the error, and as many around its related place.
XmlErrorExcerpt BuildErrorExcerpt(WideView text, const XmlError& error, int line_count);

}  // namespace torvi
