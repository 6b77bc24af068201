// The nodes of XPath's data model over the nodes of a tree: attribute and namespace nodes are an element and a name.
#pragma once

#include <cstdint>

#include "foundation/containers/flags.h"
#include "xml/tree/xml_tree_accessor.h"

namespace torvi {

/// One bit each, so that a node test is a set of kinds.
enum class XPathNodeKind : uint8_t {
  Root = 1,
  Element = 2,
  Text = 4,  ///< A run of adjacent text and CDATA siblings, represented by its first node.
  Attribute = 8,
  Namespace = 16,
  ProcessingInstruction = 32,
  Comment = 64,
  Doctype = 128,
};
using XPathNodeKinds = Flags<XPathNodeKind>;

XPathNodeKind XPathKindOfTreeType(XmlTreeNodeType type);

/// A node that XPath handles. It names a node of its tree and never owns the tree, which must outlive it.
struct XPathTreeNode {
  static XPathTreeNode Of(XmlTreeAccessor& tree, XmlTreeNode handle);
  /// As Of, moved back to the first node of its run when it is text.
  static XPathTreeNode OfRunStart(XmlTreeAccessor& tree, XmlTreeNode handle);
  static XPathTreeNode Attribute(XmlTreeAccessor& tree, XmlTreeNode element, const XmlNameRef& name);
  /// An empty prefix is the default namespace.
  static XPathTreeNode Namespace(XmlTreeAccessor& tree, XmlTreeNode element, WideView prefix, WideView uri);

  bool IsValid() const { return tree != nullptr; }
  bool IsAttributeOrNamespace() const { return kind == XPathNodeKind::Attribute || kind == XPathNodeKind::Namespace; }
  bool Equals(const XPathTreeNode& other) const;
  size_t Hash() const;
  /// Document order; true also for equal nodes. Nodes of different trees order by their base URLs, then stably.
  bool PrecedesOrEquals(const XPathTreeNode& other) const;
  bool Precedes(const XPathTreeNode& other) const { return !Equals(other) && PrecedesOrEquals(other); }
  int AttributeIndex() const;

  /// Element: its name; attribute: its name; namespace: the prefix as local part; processing instruction: the
  /// target. Empty for the others.
  XmlNameRef GetExpandedName() const;
  /// For elements and attributes: "prefix:local", or the local part alone.
  WideString GetQualifiedName() const;

  /// Raises a failure of the tree.
  void AppendStringValue(WideString& buffer) const;
  WideString GetStringValue() const {
    WideString value;
    AppendStringValue(value);
    return value;
  }
  bool StringValueEquals(WideView text) const;
  /// For text: whether all of its run is white space. True for the other kinds.
  bool IsWhitespaceRun() const;

  XPathNodeKind kind = XPathNodeKind::Root;
  XmlTreeAccessor* tree = nullptr;
  XmlTreeNode handle = XmlTreeNode::None;  ///< For attribute and namespace nodes, their element.
  /// Of an attribute its name; of a namespace node the URI as uri and the prefix as local part.
  XmlCompleteName name;
};

/// XPath's hash of a text: 0 when empty, else from the length, each character from the last adding c + 3h.
uint32_t XPathTextHash(WideView text);

}  // namespace torvi
