// A small tree of the elements and text of an XML message, for the services of the debugging connection.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

struct XmlTextNode {
  enum class Kind { Element, Text };

  Kind kind = Kind::Element;
  /// An element's qualified name.
  WideString name;
  std::vector<std::pair<WideString, WideString>> attributes;
  /// A text node's text, CDATA included.
  WideString text;
  std::vector<std::unique_ptr<XmlTextNode>> children;
};

class XmlTextTree {
 public:
  /// The document element of the text. STATUS_ERROR when the text is not well-formed XML, STATUS_NO_MEMORY when
  /// memory ran out; no external entity is read.
  static Status Parse(WideView text, std::unique_ptr<XmlTextNode>& root);
};

}  // namespace torvi
