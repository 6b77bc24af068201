#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "xml/tree/xml_tree_accessor.h"
#include "xml/xml_document_info.h"
#include "xml/xml_token.h"
#include "xslt/output/xslt_output_handler.h"

namespace torvi {

/// A plain tree in memory: a document that a transformation loaded, or a result-tree fragment. It is filled either
/// from a parser's tokens or from a transformation's output, and does not change once built. It makes no CDATA and
/// no DOCTYPE nodes, and never two adjacent texts.
class StoredTree final : public XmlTreeAccessor, public XsltOutputHandler, public XmlTokenHandler {
 public:
  StoredTree();
  ~StoredTree() override;

  // Building: each adds below the current node, as its last child.

  void AddElement(const XmlNameRef& name);
  /// Dropped unless the current node is an element without children.
  void AddAttribute(const XmlNameRef& name, WideView value, AttributeFlags flags) override;
  void AddText(WideView text);
  void AddComment(WideView text);
  void AddProcessingInstruction(WideView target, WideView data);
  void EndCurrentElement();

  // The tokens of a parser.
  XmlTokenResult HandleToken(const XmlToken& token) override;

  // A transformation's output.
  void StartElement(const XmlNameRef& name) override { AddElement(name); }
  /// Refuses text whose escaping is disabled: a fragment has no place for it.
  bool Text(WideView text, bool disable_escaping) override;
  void Comment(WideView text) override { AddComment(text); }
  void ProcessingInstruction(WideView target, WideView data) override { AddProcessingInstruction(target, data); }
  void EndElement(const XmlNameRef&) override { EndCurrentElement(); }
  Status EndDocument() override { return STATUS_OK; }

  // The tree.
  bool IsCaseSensitive() const override { return true; }
  XmlTreeNodeType GetNodeType(XmlTreeNode node) const override;
  XmlTreeNode GetRoot() const override;
  XmlTreeNode GetParent(XmlTreeNode node) override;
  XmlTreeNode GetFirstChild(XmlTreeNode node) override;
  XmlTreeNode GetLastChild(XmlTreeNode node) override;
  XmlTreeNode GetNextSibling(XmlTreeNode node) override;
  XmlTreeNode GetPreviousSibling(XmlTreeNode node) override;
  bool IsEmptyText(XmlTreeNode node) const override;
  bool IsWhitespaceText(XmlTreeNode node) const override;
  XmlNameRef FillName(XmlTreeNode node) override;
  WideView GetPITarget(XmlTreeNode node) override;
  XmlTreeAttributeIterator& OpenAttributes(XmlTreeNode node, AttributeSelection selection) override;
  Status GetNodeValue(WideView& out, XmlTreeNode node, WideString& buffer) override;
  Status GetElementById(XmlTreeNode& out, WideView id) override;
  Url GetBaseUrl() const override { return base_url_; }
  const XmlDocumentInfo* GetDocumentInfo() const override { return &document_info_; }

 private:
  struct Attribute {
    XmlCompleteName name;
    WideString value;
    bool is_id = false;
  };

  struct Node {
    XmlTreeNodeType type = XmlTreeNodeType::Root;
    Node* parent = nullptr;
    Node* next = nullptr;
    Node* previous = nullptr;
    Node* first_child = nullptr;
    Node* last_child = nullptr;
    XmlCompleteName name;  ///< Of an element.
    std::vector<Attribute> attributes;
    WideString text;    ///< Of a text or comment; a processing instruction's data.
    WideString target;  ///< Of a processing instruction.
  };

  class Attributes final : public XmlTreeAttributeIterator {
   public:
    void Open(const Node* element, bool skip_namespace_declarations) {
      element_ = element;
      skip_namespace_declarations_ = skip_namespace_declarations;
    }
    int Count() override;
    Status Get(int index, XmlTreeAttribute& out, WideString& buffer) override;

   private:
    bool IsVisible(const Attribute& attribute) const {
      return !skip_namespace_declarations_ || !attribute.name.AsRef().IsNamespaceDeclaration();
    }

    const Node* element_ = nullptr;
    bool skip_namespace_declarations_ = false;
  };

  static Node* NodeOf(XmlTreeNode node) { return FromTreeNode<Node>(node); }
  XmlTreeNode Handle(Node* node) {
    return node && MatchesFilter(ToTreeNode(node)) ? ToTreeNode(node) : XmlTreeNode::None;
  }
  /// The first node from `node` on, following `link`, that passes the filter.
  XmlTreeNode FirstPassing(Node* node, Node* Node::*link);
  Node& Append(XmlTreeNodeType type);

  Node root_;
  Node* current_ = &root_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::unordered_map<WideString, Node*> ids_;
  Url base_url_;
  XmlDocumentInfo document_info_;
  Attributes attribute_iterator_;
};

}  // namespace torvi
