#pragma once

#include <deque>

#include "xml/content/xml_tree_walker.h"
#include "xml/names/xml_namespace_declaration.h"

namespace torvi {

class HtmlElement;

/// Walks a subtree of a document's element tree.
class XmlLogicalTreeWalker final : public XmlTreeWalker {
 public:
  /// The designated root defaults to `start`.
  explicit XmlLogicalTreeWalker(const HtmlElement& start, const HtmlElement* designated_root = nullptr);

  bool Move(Direction direction) override;

 private:
  void Read();
  void ReadElement();
  bool IsAboveStart() const { return current_ == nullptr; }

  const HtmlElement& start_;
  const HtmlElement* designated_root_;
  const HtmlElement* current_;
  std::deque<WideString> texts_;  ///< What the current node borrows.
};

XmlNameRef XmlNameOfElement(const HtmlElement& element);

/// Pushes every declaration in scope at the element, its ancestors' first. STATUS_ERROR at an invalid one.
Status XmlNamespaceDeclarationsOfElement(XmlNamespaceChain& chain, const HtmlElement& element);

}  // namespace torvi
