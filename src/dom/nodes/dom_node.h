// The script object of a node of a document tree: the common base of elements, text, documents and the rest.
#pragma once

#include <cstdint>

#include "dom/core/dom_object.h"

namespace torvi {

class DomDocument;
class HtmlElement;
class LogicalDocument;

/// The values of "nodeType".
enum class DomNodeType : uint8_t {
  Element = 1,
  Attribute = 2,
  Text = 3,
  CdataSection = 4,
  EntityReference = 5,
  Entity = 6,
  ProcessingInstruction = 7,
  Comment = 8,
  Document = 9,
  DocumentType = 10,
  DocumentFragment = 11,
  Notation = 12,
  XPathNamespace = 13,
};

/// Most nodes are views of an element of the logical tree, made on first request and linked both ways, so that one
/// element always gives the same node object.
class DomNode : public DomObject {
 public:
  ~DomNode() override;

  bool IsA(int kind) const override;
  void GCTrace(EsHeap& heap) override;
  /// Marks the node keep-alive when the engine ends up storing an ordinary property on it.
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsPutResult PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  /// Also moves the cached style sheet object.
  Status SetRuntime(DomRuntime& runtime) override;
  DomEventTarget* GetEventTarget() override { return event_target_.get(); }
  Status CreateEventTarget() override;

  /// Marks what the node keeps alive; `from_tree` leaves out the owner document, which the tree walk marks.
  virtual void Trace(EsHeap& heap, bool from_tree);
  virtual void SetOwnerDocument(DomDocument* document) { owner_document_ = document; }

  DomNodeType GetNodeType() const { return type_; }
  DomDocument* GetOwnerDocument() const { return owner_document_; }
  /// The element behind elements, character data, processing instructions and document types; else null.
  HtmlElement* GetTreeElement() const { return tree_element_; }
  void SetTreeElement(HtmlElement* element) { tree_element_ = element; }
  /// The element under which the node's children live: for a document, the logical root.
  HtmlElement* GetChildContainer() const;
  /// The logical document of the owner document, when that is the environment's current one.
  LogicalDocument* GetLogicalDocument() const;

  /// A node that keeps state the tree cannot give back (a detached subtree, cached objects, script properties)
  /// must survive collections on its own.
  bool IsKeepAlive() const { return keep_alive_; }
  void SetKeepAlive() { keep_alive_ = true; }
  bool IsDetached() const { return detached_; }
  void SetDetached(bool detached) { detached_ = detached; }

  // Navigation through the normally inserted tree; the node objects are made on demand with the same owner.
  Status GetParentNode(DomNode*& node);
  Status GetFirstChild(DomNode*& node);
  Status GetLastChild(DomNode*& node);
  Status GetPreviousSibling(DomNode*& node);
  Status GetNextSibling(DomNode*& node);
  Status GetNextInOrder(DomNode*& node, bool skip_subtree);
  Status GetPreviousInOrder(DomNode*& node);
  /// True when `a` is `b` or contains it.
  static bool Contains(const DomNode& a, const DomNode& b);
  bool IsInDocument() const;

  /// The node object of `element` as a script value, or null.
  Status ObjectForElement(HtmlElement* element, EsExportedValue& value);
  /// Stores an engine object in a private slot and makes the node keep-alive.
  Status StorePrivate(int slot, EsObject& object);

  // Collection.
  /// Keep-alive nodes, or any node when `strong`, are marked reachable; others weakly.
  void Mark(EsHeap& heap, bool strong);
  /// Marks every node object of the element's tree.
  static void MarkTree(EsHeap& heap, HtmlElement& element);

 protected:
  DomNode(DomNodeType type, DomDocument* owner_document);

  /// When the node is destroyed: frees the detached tree it owns, or only unlinks the element.
  void ReleaseTree(HtmlElement* element);
  void FreeDetachedTree(HtmlElement& element);

 private:
  std::unique_ptr<DomEventTarget> event_target_;
  DomNodeType type_;
  bool keep_alive_ = false;
  bool detached_ = false;
  DomDocument* owner_document_ = nullptr;
  HtmlElement* tree_element_ = nullptr;
};

}  // namespace torvi
