// The one door through which XPath and XSLT read a tree: the logical tree of a document, a document loaded during a
// transformation or a result-tree fragment.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"
#include "xml/names/xml_names.h"

namespace torvi {

class XmlAccessorWalker;
struct XmlDocumentInfo;

/// An opaque node of one tree, pointer-wide. A handle stays valid while its tree is unchanged and the accessor lives.
enum class XmlTreeNode : uintptr_t { None = 0 };

template <class T>
XmlTreeNode ToTreeNode(const T* record) {
  return static_cast<XmlTreeNode>(reinterpret_cast<uintptr_t>(record));
}
template <class T>
T* FromTreeNode(XmlTreeNode node) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(node));
}

enum class XmlTreeNodeType : int8_t {
  Root = 0,  ///< The document root, or the virtual root above a detached subtree.
  Element = 1,
  Text = 2,
  Cdata = 3,
  Comment = 4,
  ProcessingInstruction = 5,
  Doctype = 6,
};

/// One attribute as an iterator gives it. The texts stay valid until the next Get or until the iterator is reopened.
struct XmlTreeAttribute {
  XmlNameRef name;
  WideView value;
  bool is_id = false;
  bool specified = true;
};

/// Which of an element's attributes an iterator visits; the default visits all of them.
struct AttributeSelection {
  bool specified_only = false;  ///< Leave out attributes that only a DTD default gives.
  bool skip_namespace_declarations = false;
};

/// The attributes of one node. Each tree owns one; opening it again replaces its state.
class XmlTreeAttributeIterator {
 public:
  virtual ~XmlTreeAttributeIterator() = default;
  virtual int Count() = 0;
  /// Leaves `out` untouched and gives STATUS_OK for an index at or past the count. `buffer` may hold the value.
  virtual Status Get(int index, XmlTreeAttribute& out, WideString& buffer) = 0;
};

/// The namespace nodes of one node, as the tree orders them. An empty prefix is the default namespace.
class XmlTreeNamespaceIterator {
 public:
  struct Entry {
    WideString uri;
    WideString prefix;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  /// False for an index at or past the count.
  bool Get(int index, WideView& uri, WideView& prefix) const;

  /// For the tree that fills it.
  void Open(XmlTreeNode node, std::vector<Entry> entries) {
    node_ = node;
    entries_ = std::move(entries);
  }
  void Close() { Open(XmlTreeNode::None, {}); }
  bool IsOpenFor(XmlTreeNode node) const { return node_ == node && node != XmlTreeNode::None; }

 private:
  XmlTreeNode node_ = XmlTreeNode::None;
  std::vector<Entry> entries_;
};

/// What a compiled step remembers of a name filter, so that the tree resolves the name once. -1 is not yet known.
struct XmlTreeNameCache {
  int type_code = -1;
  int namespace_index = -1;
};

/// A tree read through opaque handles. The walking operations skip the nodes that fail the node filter, so that a
/// node test runs inside the walk; callers set the filter, walk and reset it. Nothing here raises.
///
/// A tree implements the primitive operations; the derived ones (marked below) default to an XmlAccessorWalker that
/// the tree creates for itself, and a tree may override any of them.
class XmlTreeAccessor {
 public:
  XmlTreeAccessor();
  XmlTreeAccessor(const XmlTreeAccessor&) = delete;
  XmlTreeAccessor& operator=(const XmlTreeAccessor&) = delete;
  virtual ~XmlTreeAccessor();

  /// Whether element and attribute names compare case-sensitively: false for an HTML document.
  virtual bool IsCaseSensitive() const = 0;
  virtual XmlTreeNodeType GetNodeType(XmlTreeNode node) const = 0;
  virtual XmlTreeNode GetRoot() const = 0;

  // Walks. Each gives XmlTreeNode::None when no node passes the filter, and, unless said otherwise, when the walk
  // reaches the filter's stop node.

  /// Derived. The first element child of the root.
  virtual XmlTreeNode GetDocumentElement();
  /// Filtered, without the stop-node test.
  virtual XmlTreeNode GetParent(XmlTreeNode node) = 0;
  /// Derived. The nearest ancestor that passes; called again with the result it climbs further.
  virtual XmlTreeNode GetNextAncestor(XmlTreeNode node);
  virtual XmlTreeNode GetFirstChild(XmlTreeNode node) = 0;
  virtual XmlTreeNode GetLastChild(XmlTreeNode node) = 0;
  virtual XmlTreeNode GetNextSibling(XmlTreeNode node) = 0;
  virtual XmlTreeNode GetPreviousSibling(XmlTreeNode node) = 0;
  /// Derived. The pre-order successor.
  virtual XmlTreeNode GetNextInDocument(XmlTreeNode node);
  /// Derived. The next node in document order that still lies inside the subtree of `subtree`.
  virtual XmlTreeNode GetNextDescendant(XmlTreeNode node, XmlTreeNode subtree);
  /// Derived. The first node after the node's subtree.
  virtual XmlTreeNode GetFirstFollowing(XmlTreeNode node);
  /// Derived. The pre-order predecessor.
  virtual XmlTreeNode GetPreviousInDocument(XmlTreeNode node);
  /// Derived. The previous node in reverse document order that is no ancestor of `origin`: the preceding axis.
  virtual XmlTreeNode GetPreviousPreceding(XmlTreeNode node, XmlTreeNode origin);

  /// Derived. True also when `ancestor` is the node.
  virtual bool IsAncestorOrSelf(XmlTreeNode ancestor, XmlTreeNode node);
  virtual bool IsEmptyText(XmlTreeNode node) const = 0;
  virtual bool IsWhitespaceText(XmlTreeNode node) const = 0;
  /// Derived. For two different nodes: whether `a` comes first in document order.
  virtual bool Precedes(XmlTreeNode a, XmlTreeNode b);

  // The node filter, shared by every user of the tree. All derived.

  virtual void SetFilterStop(XmlTreeNode node);
  /// For Text, `text_and_cdata` admits CDATA sections too.
  virtual void SetFilterType(XmlTreeNodeType type, bool text_and_cdata);
  /// Only elements of this expanded name. An empty local part or URI matches any.
  virtual Status SetFilterName(const XmlNameRef& name, XmlTreeNameCache* cache = nullptr);
  /// Only elements that have an attribute of this expanded name.
  virtual Status SetFilterAttribute(const XmlNameRef& name);
  /// Only elements that have an attribute (of the filter's attribute name, when one is set) with this value.
  virtual Status SetFilterAttributeValue(WideView value);
  virtual void ResetFilter();
  virtual bool MatchesFilter(XmlTreeNode node);

  // Names and attributes.

  /// The name of an element, or a processing instruction's target as local part. Borrowed from the tree.
  XmlNameRef GetName(XmlTreeNode node) { return FillName(node); }
  virtual XmlNameRef FillName(XmlTreeNode node) = 0;
  virtual WideView GetPITarget(XmlTreeNode node) = 0;
  XmlTreeAttributeIterator& GetAttributes(XmlTreeNode node, AttributeSelection selection) {
    return OpenAttributes(node, selection);
  }
  /// The tree's own iterator, pointed at the node; a node that is no element has no attributes.
  virtual XmlTreeAttributeIterator& OpenAttributes(XmlTreeNode node, AttributeSelection selection) = 0;
  /// Derived. The first attribute of that expanded name; STATUS_ERROR when there is none.
  virtual Status FindAttribute(XmlTreeAttributeIterator& attributes, const XmlNameRef& name, XmlTreeAttribute& out,
                               WideString& buffer);
  /// Derived. FindAttribute over all the node's attributes but namespace declarations.
  virtual Status GetAttribute(XmlTreeNode node, const XmlNameRef& name, XmlTreeAttribute& out, WideString& buffer);
  /// Derived. -1 when there is none.
  virtual int FindAttributeIndex(XmlTreeAttributeIterator& attributes, const XmlNameRef& name);
  virtual int GetAttributeIndex(XmlTreeNode node, const XmlNameRef& name);
  /// Derived. Whether the attribute exists and, when a value is given, has exactly that value.
  virtual bool HasAttributeIn(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                              std::optional<WideView> value);
  virtual bool HasAttribute(XmlTreeNode node, const XmlNameRef& name, std::optional<WideView> value);
  /// Derived. The node's namespace nodes, in the tree's own iterator.
  virtual Status OpenNamespaces(XmlTreeNamespaceIterator*& out, XmlTreeNode node);
  /// Derived. The index of the namespace node with that URI and prefix; -1 when there is none.
  virtual int FindNamespace(XmlTreeNode node, WideView uri, WideView prefix);

  // Values. A text result points into the tree or into `buffer`, and is valid until the tree changes or the buffer
  // is reused; an empty view with no data means there is none.

  /// The node's own text: of a text, CDATA section or comment, a processing instruction's data, a DOCTYPE's
  /// internal subset.
  virtual Status GetNodeValue(WideView& out, XmlTreeNode node, WideString& buffer) = 0;
  /// Derived. The texts below the node, joined.
  virtual Status GetStringValue(WideView& out, XmlTreeNode node, WideString& buffer);
  /// Derived. The element whose ID is the text, or None.
  virtual Status GetElementById(XmlTreeNode& out, WideView id);
  virtual Url GetBaseUrl() const = 0;
  /// The XML declaration and DOCTYPE of the tree, or null.
  virtual const XmlDocumentInfo* GetDocumentInfo() const = 0;

 protected:
  /// For trees that take their derived operations from a walker; the tree then owns it.
  void CreateWalker();
  XmlAccessorWalker& walker() const { return *walker_; }

 private:
  std::unique_ptr<XmlAccessorWalker> walker_;
};

}  // namespace torvi
