// The script object of a node of a document tree: the common base of elements, text, documents and the rest.
#pragma once

#include <cstdint>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomCall;
class DomDocument;
class EsThread;
class HtmlElement;
class LogicalDocument;
class DomRestartState;
template <class Progress>
class DomRestartOf;
struct InsertBeforeProgress;
struct NormalizeProgress;
struct RemoveChildProgress;
struct ReplaceChildProgress;
struct DocumentContext;
enum class DomEventType : uint8_t;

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
  SvgElementInstance = 14,
};

/// Most nodes are views of an element of the logical tree, made on first request and linked both ways, so that one
/// element always gives the same node object.
class DomNode : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::Node;

  ~DomNode() override;

  bool IsA(DomKind kind) const override;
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
  void SetKeepAlive() { keep_alive_ = true; }
  void SetDetached(bool detached) { detached_ = detached; }

  // Navigation through the normally inserted tree; the node objects are made on demand with the same owner.
  Status GetParentNode(DomNode*& node);
  Status GetFirstChild(DomNode*& node);
  Status GetLastChild(DomNode*& node);
  Status GetPreviousSibling(DomNode*& node);
  Status GetNextSibling(DomNode*& node);
  Status GetNextInOrder(DomNode*& node, bool skip_subtree);
  /// True when `a` is `b` or contains it.
  static bool Contains(const DomNode& a, const DomNode& b);
  bool IsInDocument() const;

  /// The node object of `element` as a script value, or null.
  Status ObjectForElement(HtmlElement* element, EsExportedValue& value);
  /// The node object of `element`, made with this node's owner document when it has none yet.
  Status NodeForElement(HtmlElement& element, DomNode*& node);
  /// The text of the text nodes below, in document order; a text node's own.
  WideString GetTextContent() const;
  /// The context in which changes of this node's tree tell the document: none for a tree that is not shown.
  DocumentContext GetDocumentContext() const;

  // Changes of the tree. The methods that scripts call check and may suspend while mutation listeners run; a
  // suspended one is resumed with the state it left in its result, which the caller hands back as `resume`.
  EsCallResult InsertBefore(DomNode& child, DomNode* reference, const DomCall& call, EsExportedValue& result,
                            DomRestartState* resume);
  EsCallResult RemoveChild(DomNode& child, const DomCall& call, EsExportedValue& result, DomRestartState* resume);
  EsCallResult ReplaceChild(DomNode& child, DomNode& old_child, const DomCall& call, EsExportedValue& result,
                            DomRestartState* resume);
  EsCallResult Normalize(const DomCall& call, EsExportedValue& result, DomRestartState* resume);
  /// Removes every child, one removeChild each while listeners for removals exist.
  EsCallResult RemoveAllChildren(const DomCall& call, EsExportedValue& result, DomRestartState* resume);
  /// The textContent setter: one text node in place of the children. `restart` is what a suspended put left.
  EsPutResult SetTextContent(EsExportedValue& value, const EsHostAccess& access, const EsExportedValue* restart);
  /// Links the child's subtree under this node, without checks and without mutation events.
  Status InsertIntoTree(DomNode& child, DomNode* reference, DomRuntime* caller);
  /// Unlinks the child's subtree, which the child owns from then on.
  Status RemoveFromTree(DomNode& child, DomRuntime* caller);
  static Status FireInsertEvents(DomNode& node, EsThread* thread);
  static Status FireRemoveEvents(DomNode& node, EsThread* thread);
  /// DOMSubtreeModified at this node, after a change below it or to it, when anything on its path listens.
  Status FireSubtreeModified(EsThread* thread);
  /// Whether a mutation event of the type sent at this node would reach a listener.
  bool HasMutationListeners(DomEventType type) const;

  // The methods of the Node prototype. A tree change answers with the node that it inserted or removed.
  DomResult<DomNode*> insertBefore(const DomCall& call, DomNode& child, DomNode* reference);
  DomResult<DomNode*> appendChild(const DomCall& call, DomNode& child);
  static DomResult<DomNode*> ResumeInsertBefore(const DomCall& call, DomRestartOf<InsertBeforeProgress>& state);
  DomResult<DomNode*> removeChild(const DomCall& call, DomNode& child);
  static DomResult<DomNode*> ResumeRemoveChild(const DomCall& call, DomRestartOf<RemoveChildProgress>& state);
  DomResult<DomNode*> replaceChild(const DomCall& call, DomNode& child, DomNode& old_child);
  static DomResult<DomNode*> ResumeReplaceChild(const DomCall& call, DomRestartOf<ReplaceChildProgress>& state);
  DomResult<void> normalize(const DomCall& call);
  static DomResult<void> ResumeNormalize(const DomCall& call, DomRestartOf<NormalizeProgress>& state);
  /// DOMImplementation answers the same pair of feature questions.
  enum class FeatureQuery { Supported, Feature };
  DomResult<bool> hasChildNodes();
  DomResult<DomNode*> cloneNode(bool deep);
  /// Whether the implementation has the feature; getFeature answers the node itself or null.
  DomResult<bool> isSupported(WideView feature, std::optional<WideView> version);
  DomResult<DomNode*> getFeature(WideView feature, std::optional<WideView> version);
  DomResult<bool> hasAttributes();
  DomResult<bool> isSameNode(EsObject& other);
  DomResult<double> compareDocumentPosition(DomNode& other);
  DomResult<std::optional<WideString>> lookupPrefix(WideView uri);
  DomResult<bool> isDefaultNamespace(WideView uri);
  DomResult<std::optional<WideString>> lookupNamespaceURI(WideView prefix);

  /// Stores an engine object in a private slot and makes the node keep-alive.
  Status StorePrivate(DomPrivateSlot slot, EsObject& object);

  // Collection.
  /// Keep-alive nodes, or any node when `strong`, are marked reachable; others weakly.
  void Mark(EsHeap& heap, bool strong);
  /// Marks every node object of the element's tree.
  static void MarkTree(EsHeap& heap, HtmlElement& element);
  /// Lets every node object of the subtree forget its element, before the tree is freed by its owner.
  static void DetachNodes(HtmlElement& top);

 protected:
  DomNode(DomNodeType type, DomDocument* owner_document);

  /// An element of this node's subtree is being freed with the tree.
  virtual void ForgetElement(HtmlElement& element);
  EsGetResult GetNodeResult(HtmlElement* element, EsExportedValue* value);
  EsGetResult GetNodeResult(Status (DomNode::*step)(DomNode*&), EsExportedValue* value);
  EsGetResult GetChildNodes(EsExportedValue* value);
  static EsCallResult FoundResult(DomNode& node, EsExportedValue& result);

  /// When the node is destroyed: frees the detached tree it owns, or only unlinks the element.
  void ReleaseTree(HtmlElement* element);
  void FreeDetachedTree(HtmlElement& element);
  /// Before a tree that the node owns is freed while scripts run: ranges and the like let go of it. Never from the
  /// collector, which may run after the environment is gone.
  void TellTreeFreed(HtmlElement& top);

 private:
  /// Whether the node may take `child` before `reference`, or in place of `replaced`.
  EsCallResult CheckInsertion(DomNode& child, DomNode* reference, DomNode* replaced, EsExportedValue& result);
  static Status FireForSubtree(DomNode& node, DomEventType type, EsThread* thread);
  bool HasRemovalListeners() const;

  std::unique_ptr<DomEventTarget> event_target_;
  DomNodeType type_;
  bool keep_alive_ = false;
  bool detached_ = false;
  /// The last collection in which a walk of this node's whole tree passed it.
  uint64_t tree_marked_in_ = 0;
  DomDocument* owner_document_ = nullptr;
  HtmlElement* tree_element_ = nullptr;
};

}  // namespace torvi
