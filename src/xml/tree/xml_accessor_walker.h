#pragma once

#include <unordered_map>

#include "xml/tree/xml_tree_accessor.h"

namespace torvi {

/// Computes the derived operations of a tree from its primitive ones, for trees that implement only those.
///
/// The tree's primitive walks skip nodes that fail MatchesFilter, which is the walker's. While the walker itself
/// walks, MatchesFilter passes every node, so the primitives hand it every node and it tests the candidates itself.
class XmlAccessorWalker {
 public:
  explicit XmlAccessorWalker(XmlTreeAccessor& tree) : tree_(tree) {}

  XmlTreeNode GetDocumentElement();
  XmlTreeNode GetNextAncestor(XmlTreeNode node);
  XmlTreeNode GetNextInDocument(XmlTreeNode node);
  XmlTreeNode GetNextDescendant(XmlTreeNode node, XmlTreeNode subtree);
  XmlTreeNode GetFirstFollowing(XmlTreeNode node);
  XmlTreeNode GetPreviousInDocument(XmlTreeNode node);
  XmlTreeNode GetPreviousPreceding(XmlTreeNode node, XmlTreeNode origin);
  bool IsAncestorOrSelf(XmlTreeNode ancestor, XmlTreeNode node);
  bool Precedes(XmlTreeNode a, XmlTreeNode b);

  void SetFilterStop(XmlTreeNode node) { filter_.stop = node; }
  void SetFilterType(XmlTreeNodeType type, bool text_and_cdata);
  Status SetFilterName(const XmlNameRef& name);
  Status SetFilterAttribute(const XmlNameRef& name);
  Status SetFilterAttributeValue(WideView value);
  void ResetFilter() { filter_ = {}; }
  bool MatchesFilter(XmlTreeNode node);

  Status FindAttribute(XmlTreeAttributeIterator& attributes, const XmlNameRef& name, XmlTreeAttribute& out,
                       WideString& buffer);
  Status GetAttribute(XmlTreeNode node, const XmlNameRef& name, XmlTreeAttribute& out, WideString& buffer);
  int FindAttributeIndex(XmlTreeAttributeIterator& attributes, const XmlNameRef& name);
  int GetAttributeIndex(XmlTreeNode node, const XmlNameRef& name);
  bool HasAttributeIn(XmlTreeAttributeIterator& attributes, const XmlNameRef& name, std::optional<WideView> value);
  bool HasAttribute(XmlTreeNode node, const XmlNameRef& name, std::optional<WideView> value);
  Status OpenNamespaces(XmlTreeNamespaceIterator*& out, XmlTreeNode node);
  Status GetStringValue(WideView& out, XmlTreeNode node, WideString& buffer);
  Status GetElementById(XmlTreeNode& out, WideView id);

 private:
  struct Filter {
    XmlTreeNode stop = XmlTreeNode::None;
    std::optional<XmlTreeNodeType> type;
    bool text_and_cdata = false;  // kept for the interface: these trees have no CDATA sections
    std::optional<XmlExpandedName> name;
    std::optional<XmlExpandedName> attribute;
    std::optional<WideString> value;
  };

  /// Raises the nesting count for the length of a walk.
  class Walking {
   public:
    explicit Walking(XmlAccessorWalker& walker) : walker_(walker) { ++walker_.walking_; }
    Walking(const Walking&) = delete;
    ~Walking() { --walker_.walking_; }

   private:
    XmlAccessorWalker& walker_;
  };

  bool Passes(XmlTreeNode node);
  /// The pre-order successor and predecessor, unfiltered.
  XmlTreeNode Successor(XmlTreeNode node) const;
  XmlTreeNode AfterSubtree(XmlTreeNode node) const;
  XmlTreeNode Predecessor(XmlTreeNode node) const;
  int Depth(XmlTreeNode node) const;

  XmlTreeAccessor& tree_;
  Filter filter_;
  int walking_ = 0;
  XmlTreeNamespaceIterator namespaces_;
  std::unordered_map<WideString, XmlTreeNode> ids_;
  bool ids_built_ = false;
};

/// Whether the name matches a wanted one: an empty local part or URI in `wanted` matches any.
bool XmlNameMatchesWanted(const XmlNameRef& name, const XmlExpandedName& wanted);

}  // namespace torvi
