#pragma once

#include <vector>

#include "xml/names/xml_namespace_declaration.h"

namespace torvi {

/// Completes the start tags of a tree whose names may lack declarations, or contradict them, so that the markup
/// means what the tree means (DOM Level 3 Core, appendix B.1).
class XmlNamespaceNormalizer {
 public:
  struct Attribute {
    XmlCompleteName name;
    WideString value;
  };

  void StartElement(const XmlNameRef& name);
  /// STATUS_ERROR for a second attribute of a name, unless it is to replace the first.
  Status AddAttribute(XmlNameRef name, WideView value, bool replace);
  /// Applies the declarations among the attributes and, with `repair`, adds, drops and renames as needed.
  /// STATUS_ERROR for an invalid declaration.
  Status FixUp(bool repair);
  void EndElement();

  const XmlCompleteName& ElementName() const { return element_; }
  const std::vector<Attribute>& Attributes() const { return attributes_; }
  const XmlNamespaceChain& Declarations() const { return declarations_; }

 private:
  Status ApplyDeclarations();
  Status Declare(WideView prefix, WideView uri);
  Status RepairElement();
  Status RepairAttribute(size_t index);

  XmlNamespaceChain declarations_;
  int level_ = 0;
  XmlCompleteName element_;
  std::vector<Attribute> attributes_;
};

}  // namespace torvi
