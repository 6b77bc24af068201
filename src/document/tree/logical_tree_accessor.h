#pragma once

#include <memory>
#include <optional>

#include "xml/tree/xml_tree_accessor.h"
#include "xml/xml_document_info.h"

namespace torvi {

class HtmlElement;
class LogicalDocument;

inline XmlTreeNode TreeAccessorNodeFromElement(const HtmlElement* element) { return ToTreeNode(element); }
inline HtmlElement* TreeAccessorElementFromNode(XmlTreeNode node) { return FromTreeNode<HtmlElement>(node); }

/// The element tree of a logical document, or a detached subtree of one, read as a tree. A node handle is the
/// element itself, so an accessor must not outlive its document nor a change of the tree. Layout's own elements
/// are looked through, and a long text held in pieces is one text node.
class LogicalTreeAccessor final : public XmlTreeAccessor {
 public:
  /// `top` null: the whole document. A root element: the tree below it. Anything else: the subtree below `top`,
  /// under a virtual root that the accessor owns.
  LogicalTreeAccessor(LogicalDocument& document, HtmlElement* top, Url base_url,
                      std::optional<XmlDocumentInfo> document_info);
  ~LogicalTreeAccessor() override;

  bool IsCaseSensitive() const override;
  XmlTreeNodeType GetNodeType(XmlTreeNode node) const override;
  XmlTreeNode GetRoot() const override { return ToTreeNode(root_); }

  XmlTreeNode GetDocumentElement() override;
  XmlTreeNode GetParent(XmlTreeNode node) override;
  XmlTreeNode GetNextAncestor(XmlTreeNode node) override;
  XmlTreeNode GetFirstChild(XmlTreeNode node) override;
  XmlTreeNode GetLastChild(XmlTreeNode node) override;
  XmlTreeNode GetNextSibling(XmlTreeNode node) override;
  XmlTreeNode GetPreviousSibling(XmlTreeNode node) override;
  XmlTreeNode GetNextInDocument(XmlTreeNode node) override;
  XmlTreeNode GetNextDescendant(XmlTreeNode node, XmlTreeNode subtree) override;
  XmlTreeNode GetFirstFollowing(XmlTreeNode node) override;
  XmlTreeNode GetPreviousInDocument(XmlTreeNode node) override;
  XmlTreeNode GetPreviousPreceding(XmlTreeNode node, XmlTreeNode origin) override;
  bool IsAncestorOrSelf(XmlTreeNode ancestor, XmlTreeNode node) override;
  bool IsEmptyText(XmlTreeNode node) const override;
  bool IsWhitespaceText(XmlTreeNode node) const override;
  bool Precedes(XmlTreeNode a, XmlTreeNode b) override;

  void SetFilterStop(XmlTreeNode node) override { filter_.stop = Element(node); }
  void SetFilterType(XmlTreeNodeType type, bool text_and_cdata) override;
  Status SetFilterName(const XmlNameRef& name, XmlTreeNameCache* cache = nullptr) override;
  Status SetFilterAttribute(const XmlNameRef& name) override;
  Status SetFilterAttributeValue(WideView value) override;
  void ResetFilter() override { filter_ = {}; }
  bool MatchesFilter(XmlTreeNode node) override { return Passes(Element(node)); }

  XmlNameRef FillName(XmlTreeNode node) override;
  WideView GetPITarget(XmlTreeNode node) override;
  XmlTreeAttributeIterator& OpenAttributes(XmlTreeNode node, AttributeSelection selection) override;
  Status FindAttribute(XmlTreeAttributeIterator& attributes, const XmlNameRef& name, XmlTreeAttribute& out,
                       WideString& buffer) override;
  Status GetAttribute(XmlTreeNode node, const XmlNameRef& name, XmlTreeAttribute& out, WideString& buffer) override;
  int FindAttributeIndex(XmlTreeAttributeIterator& attributes, const XmlNameRef& name) override;
  int GetAttributeIndex(XmlTreeNode node, const XmlNameRef& name) override;
  bool HasAttributeIn(XmlTreeAttributeIterator& attributes, const XmlNameRef& name,
                      std::optional<WideView> value) override;
  bool HasAttribute(XmlTreeNode node, const XmlNameRef& name, std::optional<WideView> value) override;
  Status OpenNamespaces(XmlTreeNamespaceIterator*& out, XmlTreeNode node) override;

  Status GetNodeValue(WideView& out, XmlTreeNode node, WideString& buffer) override;
  Status GetStringValue(WideView& out, XmlTreeNode node, WideString& buffer) override;
  Status GetElementById(XmlTreeNode& out, WideView id) override;
  Url GetBaseUrl() const override { return base_url_; }
  const XmlDocumentInfo* GetDocumentInfo() const override { return document_info_ ? &*document_info_ : nullptr; }

 private:
  struct Filter {
    HtmlElement* stop = nullptr;
    std::optional<int> type_code;
    int text_kind = 2;  ///< 0 plain text only, 1 CDATA only, 2 both.
    std::optional<XmlExpandedName> name;
    int name_type_code = -2;        ///< -2: any local part.
    int name_namespace_index = -2;  ///< 0: no namespace; -2: a URI that the namespace table does not know.
    std::optional<XmlExpandedName> attribute;
    std::optional<WideString> value;
  };

  class Attributes final : public XmlTreeAttributeIterator {
   public:
    void Open(const HtmlElement* element, AttributeSelection selection);
    int Count() override;
    Status Get(int index, XmlTreeAttribute& out, WideString& buffer) override;

   private:
    bool IsVisible(size_t slot) const;

    const HtmlElement* element_ = nullptr;
    AttributeSelection selection_;
  };

  static HtmlElement* Element(XmlTreeNode node) { return TreeAccessorElementFromNode(node); }
  static XmlTreeNode Node(const HtmlElement* element) { return TreeAccessorNodeFromElement(element); }
  bool IsLeaf(const HtmlElement& element) const;
  // The tree's links, unfiltered.
  HtmlElement* Parent(const HtmlElement& element) const;
  HtmlElement* FirstChild(const HtmlElement& element) const;
  HtmlElement* LastChild(const HtmlElement& element) const;
  HtmlElement* NextSibling(const HtmlElement& element) const;
  HtmlElement* PreviousSibling(const HtmlElement& element) const;
  HtmlElement* AfterSubtree(const HtmlElement& element) const;
  HtmlElement* Successor(const HtmlElement& element) const;
  HtmlElement* Predecessor(const HtmlElement& element) const;
  bool Passes(const HtmlElement* element);
  bool PassesName(const HtmlElement& element) const;
  bool AttributeQualifies(const HtmlElement& element, size_t slot) const;
  /// The first from `element` on, in the direction of `step`, that passes; none at the stop node.
  template <class Step>
  XmlTreeNode FirstPassing(HtmlElement* element, Step step);

  LogicalDocument& document_;
  std::unique_ptr<HtmlElement> virtual_root_;
  HtmlElement* root_;
  HtmlElement* document_element_;
  Url base_url_;
  std::optional<XmlDocumentInfo> document_info_;
  Filter filter_;
  Attributes attributes_;
  XmlTreeNamespaceIterator namespaces_;
};

}  // namespace torvi
