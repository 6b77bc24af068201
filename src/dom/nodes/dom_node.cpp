/*
 * Ties the node objects that scripts hold to the elements of the engine's document tree. Objects
 * are made on demand: navigation finds an element, and NodeForElement() reuses its object or has
 * the environment make one. The rest of the life cycle hangs on keep_alive_, which marks objects
 * with state of their own, and on Trace() and MarkTree(), which keep a tree outside the document
 * alive as one unit until ReleaseTree() frees it. GetByAtom() and PutByAtom() give the properties
 * that node kinds share and pass other names to DomObject.
 */
#include "dom/nodes/dom_node.h"

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/css/dom_css_objects.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/environment_events.h"
#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"

namespace torvi {

// Documents and fragments are kept from the start. Other nodes get keep_alive_ once they carry
// something that a new object for the same element would lack.
DomNode::DomNode(DomNodeType type, DomDocument* owner_document) : type_(type), owner_document_(owner_document) {
  if (type == DomNodeType::Document || type == DomNodeType::DocumentFragment) keep_alive_ = true;
}

DomNode::~DomNode() { ReleaseTree(tree_element_); }

bool DomNode::IsA(DomKind kind) const { return kind == DomKind::Node || DomObject::IsA(kind); }

// The collector enters here with from_tree false, which asks for the full trace and not just the
// event target.
void DomNode::GCTrace(EsHeap& heap) { Trace(heap, false); }

void DomNode::Trace(EsHeap& heap, bool from_tree) {
  if (event_target_) event_target_->GCTrace(heap);
  // With from_tree set, the tree and the owner document are left to the caller.
  if (from_tree) return;
  // A walk of this node's tree in this collection was made for its owner, which is marked already: a document, or
  // the node object of a tree's top that is outside every document.
  if (tree_marked_in_ == heap.CollectionNumber()) {
    if (owner_document_ && owner_document_ != this) heap.Mark(owner_document_->GetEngineObject());
    return;
  }
  // A node in the document leaves the whole tree to the document and just marks it.
  if (owner_document_ && owner_document_ != this && IsInDocument()) {
    heap.Mark(owner_document_->GetEngineObject());
    return;
  }
  // A tree outside the document lives for as long as any of its node objects does. Its top's object owns it and
  // marks the others, once per collection however many of them are reached.
  if (HtmlElement* element = tree_element_ ? tree_element_ : GetChildContainer()) {
    // Take a detached div that holds a span, with a script holding the span alone. The top is the
    // div: if it has a node object, that object is marked, and its own trace walks the tree. If it
    // has none, the span walks the tree itself.
    HtmlElement& top = *element->GetTop();
    DomNode* owner = top.dom_node();
    if (owner && owner != this)
      heap.Mark(owner->GetEngineObject());
    else
      MarkTree(heap, top);
  }
  if (owner_document_ && owner_document_ != this) heap.Mark(owner_document_->GetEngineObject());
}

// An object without keep_alive_ may be collected although its element lives on, since
// NodeForElement() can make another. One with listeners, added properties or private slots would
// lose them, so it is marked.
void DomNode::Mark(EsHeap& heap, bool strong) {
  if (strong || keep_alive_) heap.Mark(GetEngineObject());
}

void DomNode::MarkTree(EsHeap& heap, HtmlElement& element) {
  // The walk starts from the top whichever element is passed in, so it covers the whole tree.
  for (HtmlElement& node : Subtree(*element.GetTop())) {
    if (DomNode* object = node.dom_node()) {
      // The stamp is set before Mark(), so that the object's own trace finds the tree already
      // walked. Objects that are not kept get it too, in case something else reaches them.
      object->tree_marked_in_ = heap.CollectionNumber();
      object->Mark(heap, false);
    }
  }
}

EsPutResult DomNode::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  const EsPutResult result = DomObject::PutName(name, value, access);
  // NotHandled means that DomObject did not take the name, so the property stays with this object
  // and would be lost along with it.
  if (result == EsPutResult::NotHandled) keep_alive_ = true;
  return result;
}

// May be called again: an existing target is kept, with its listeners.
Status DomNode::CreateEventTarget() {
  if (event_target_) return STATUS_OK;
  event_target_ = std::make_unique<DomEventTarget>(*this);
  keep_alive_ = true;
  return STATUS_OK;
}

Status DomNode::SetRuntime(DomRuntime& runtime) {
  // The base moves first, then the two private slots that a node fills follow it. A failure
  // returns at once, leaving later slots unmoved.
  RETURN_IF_ERROR(DomObject::SetRuntime(runtime));
  RETURN_IF_ERROR(MovePrivateToRuntime(DomPrivateSlot::ChildNodes));
  return MovePrivateToRuntime(DomPrivateSlot::StyleSheet);
}

// Where the children hang differs by kind, and the child getters, Contains() and GetTextContent()
// go through here. Kinds without children, such as text, give null, which callers must expect.
HtmlElement* DomNode::GetChildContainer() const {
  switch (type_) {
    case DomNodeType::Element: return tree_element_;
    case DomNodeType::DocumentFragment: return static_cast<const DomDocumentFragment*>(this)->GetContainer();
    case DomNodeType::Document: return static_cast<const DomDocument*>(this)->GetRootElement();
    case DomNodeType::Entity: return static_cast<const DomEntity*>(this)->GetRootElement();
    default: return nullptr;
  }
}

LogicalDocument* DomNode::GetLogicalDocument() const {
  // A document answers for itself; a node without an owner document gives null.
  const DomDocument* document =
      type_ == DomNodeType::Document ? static_cast<const DomDocument*>(this) : owner_document_;
  return document ? document->GetEnvironmentLogicalDocument() : nullptr;
}

Status DomNode::ObjectForElement(HtmlElement* element, EsExportedValue& value) {
  // No element is a valid answer and becomes a script null, not an error.
  if (!element) {
    value = nullptr;
    return STATUS_OK;
  }
  DomNode* node = nullptr;
  RETURN_IF_ERROR(NodeForElement(*element, node));
  value = node->GetEngineObject();
  return STATUS_OK;
}

Status DomNode::NodeForElement(HtmlElement& element, DomNode*& node) {
  // The assignment is intended: an element that has an object keeps it, so scripts get the same
  // object on every read.
  if ((node = element.dom_node())) return STATUS_OK;
  DomEnvironment* environment = GetEnvironment();
  if (!environment) return STATUS_ERROR;
  DomDocument* owner = type_ == DomNodeType::Document ? static_cast<DomDocument*>(this) : owner_document_;
  // A new object gets the owner document of the node it was reached from.
  return environment->GetNodeObjectWithOwner(element, owner, node);
}

namespace {

Status NodeOrNull(DomNode& from, HtmlElement* element, DomNode*& node) {
  // Cleared first, so that callers see null both when there is no element and when the lookup
  // fails.
  node = nullptr;
  return element ? from.NodeForElement(*element, node) : STATUS_OK;
}

}  // namespace

Status DomNode::GetParentNode(DomNode*& node) {
  // Parent and siblings are read from tree_element_, children from GetChildContainer(). A node
  // without a tree element therefore has no parent or siblings, yet may have children.
  return NodeOrNull(*this, tree_element_ ? tree_element_->ParentActual() : nullptr, node);
}

Status DomNode::GetFirstChild(DomNode*& node) {
  HtmlElement* container = GetChildContainer();
  return NodeOrNull(*this, container ? container->FirstChildActual() : nullptr, node);
}

Status DomNode::GetLastChild(DomNode*& node) {
  HtmlElement* container = GetChildContainer();
  return NodeOrNull(*this, container ? container->LastChildActual() : nullptr, node);
}

Status DomNode::GetPreviousSibling(DomNode*& node) {
  return NodeOrNull(*this, tree_element_ ? tree_element_->PrevSiblingActual() : nullptr, node);
}

Status DomNode::GetNextSibling(DomNode*& node) {
  return NodeOrNull(*this, tree_element_ ? tree_element_->NextSiblingActual() : nullptr, node);
}

Status DomNode::GetNextInOrder(DomNode*& node, bool skip_subtree) {
  // A node without a tree element starts from its child container. For a div with children a and
  // b, followed by p, the next node is a, or p with skip_subtree.
  HtmlElement* element = tree_element_ ? tree_element_ : GetChildContainer();
  if (!element) {
    node = nullptr;
    return STATUS_OK;
  }
  return NodeOrNull(*this, skip_subtree ? element->NextSiblingOrAncestorActual() : element->NextActual(), node);
}

// A node contains itself. Otherwise a needs a child container and b a tree element, or the answer
// is false.
bool DomNode::Contains(const DomNode& a, const DomNode& b) {
  if (&a == &b) return true;
  const HtmlElement* container = a.GetChildContainer();
  const HtmlElement* element = b.GetTreeElement();
  return container && element && container->IsAncestorOf(element);
}

bool DomNode::IsInDocument() const {
  if (type_ == DomNodeType::Document) return true;
  // Having an owner document is not enough: an element that was created but not inserted has one
  // and still gives false.
  return owner_document_ && Contains(*owner_document_, *this);
}

Status DomNode::StorePrivate(DomPrivateSlot slot, EsObject& object) {
  // The slot lives on this object, so the object has to outlast script references for the stored
  // value to be found again.
  PutPrivate(slot, EsExportedValue(&object));
  keep_alive_ = true;
  return STATUS_OK;
}

void DomNode::ReleaseTree(HtmlElement* element) {
  if (!element) return;
  // The back pointer is cleared only if it still names this object, so that another object of the
  // element is not cut off.
  if (element->dom_node() == this) element->set_dom_node(nullptr);
  // A tree outside every document is kept for its node objects only: the last of them to go is its owner.
  if (!element->parent()) FreeDetachedTree(*element);
}

// The collector runs this while it frees objects, so it asks nothing of the environment, which may be gone: what
// could still refer into the tree (a collection, a range) would have kept its node objects alive.
void DomNode::FreeDetachedTree(HtmlElement& element) {
  // The order matters. The walk needs live elements, and node objects that outlive the tree must
  // drop their pointers before Free(), or their destructors would pass a freed element to
  // ReleaseTree().
  DetachNodes(element);
  DropLoadsOfDetachedTree(element);
  element.Free();
}

void DomNode::TellTreeFreed(HtmlElement& top) {
  // Kept out of FreeDetachedTree(), which may not ask for the environment. Without one, nothing is
  // told.
  if (DomEnvironment* environment = GetEnvironment()) environment->GetEvents().TreeFreed(top);
}

void DomNode::DetachNodes(HtmlElement& top) {
  for (HtmlElement& node : Subtree(top)) {
    // Both directions are cut, the object's pointer first, while the element still leads to it.
    if (DomNode* object = node.dom_node()) object->ForgetElement(node);
    node.set_dom_node(nullptr);
  }
}

void DomNode::ForgetElement(HtmlElement& element) {
  // An object can be attached to an element that is not its tree_element_, so only a matching
  // pointer is cleared.
  if (tree_element_ == &element) tree_element_ = nullptr;
}

// Properties.

EsGetResult DomNode::GetNodeResult(HtmlElement* element, EsExportedValue* value) {
  // A null value asks only whether the property exists, so no node object is made for it.
  if (!value) return EsGetResult::Found;
  return DomOnlyMemory(ObjectForElement(element, *value), DomPassOver::NothingToDo).ok() ? EsGetResult::Found
                                                                                         : EsGetResult::NoMemory;
}

EsGetResult DomNode::GetNodeResult(Status (DomNode::*step)(DomNode*&), EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  DomNode* node = nullptr;
  // Lack of memory is the one failure reported. After any other, node is still null and the
  // property reads as null.
  if (RanOutOfMemory((this->*step)(node))) return EsGetResult::NoMemory;
  return FoundObject(value, node ? node->GetEngineObject() : nullptr);
}

EsGetResult DomNode::GetChildNodes(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = nullptr;
  const Status status =
      DomHTMLCollection::Make(*this, DomPrivateSlot::ChildNodes, this, CollectionKind::ChildNodes, collection);
  if (RanOutOfMemory(status)) return EsGetResult::NoMemory;
  // The collection sits in a private slot of this object. Keeping the object makes childNodes give
  // the same collection on each read.
  keep_alive_ = true;
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

WideString DomNode::GetTextContent() const {
  // Text and similar nodes read their own element. Elements reach theirs through the container, as
  // do fragments and documents; with neither, the text is empty.
  if (tree_element_ && type_ != DomNodeType::Element) return GetDomTextContent(*tree_element_);
  const HtmlElement* container = GetChildContainer();
  return container ? GetDomTextContent(*container) : WideString();
}

EsGetResult DomNode::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Attributes:
    case DomAtom::NamespaceURI:
    case DomAtom::NodeValue:
    case DomAtom::Prefix: return FoundNull(value);
    case DomAtom::FirstChild: return GetNodeResult(&DomNode::GetFirstChild, value);
    case DomAtom::LastChild: return GetNodeResult(&DomNode::GetLastChild, value);
    case DomAtom::NextSibling: return GetNodeResult(&DomNode::GetNextSibling, value);
    case DomAtom::PreviousSibling: return GetNodeResult(&DomNode::GetPreviousSibling, value);
    case DomAtom::ParentNode: return GetNodeResult(&DomNode::GetParentNode, value);
    case DomAtom::ChildNodes: return GetChildNodes(value);
    case DomAtom::Document:
    case DomAtom::OwnerDocument: {
      DomNode* owner = type_ == DomNodeType::Document ? this : owner_document_;
      return FoundObject(value, owner ? owner->GetEngineObject() : nullptr);
    }
    case DomAtom::LocalName:
      // The type makes the cast to DomElement valid, and the tree element is what the name is read
      // from.
      if (type_ == DomNodeType::Element && tree_element_)
        return FoundText(value, static_cast<DomElement*>(this)->GetQualifiedName(false));
      return FoundNull(value);
    case DomAtom::NodeType: return FoundNumber(value, static_cast<int>(type_));
    // The text is gathered only when a value is wanted, since that can mean walking a large
    // subtree.
    case DomAtom::TextContent: return value ? FoundText(value, GetTextContent()) : EsGetResult::Found;
    case DomAtom::Sheet: {
      // On a node that owns no style sheet the name goes to DomObject like any unknown one, so it
      // does not read as null.
      if (!tree_element_ || !IsStyleSheetOwner(*tree_element_)) return DomObject::GetByAtom(atom, value, access);
      DomCSSStyleSheet* sheet = nullptr;
      if (!IsOk(DomCSSStyleSheet::GetForNode(*this, nullptr, sheet))) return EsGetResult::NoMemory;
      return FoundObject(value, sheet ? sheet->GetEngineObject() : nullptr);
    }
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

// Writing a read-only property raises an exception and is not silently ignored.
EsPutResult DomNode::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Attributes:
    case DomAtom::ChildNodes:
    case DomAtom::Children:
    case DomAtom::Document:
    case DomAtom::FirstChild:
    case DomAtom::LastChild:
    case DomAtom::LocalName:
    case DomAtom::NamespaceURI:
    case DomAtom::NextSibling:
    case DomAtom::NodeName:
    case DomAtom::NodeType:
    case DomAtom::OwnerDocument:
    case DomAtom::ParentElement:
    case DomAtom::ParentNode:
    case DomAtom::PreviousSibling:
    case DomAtom::Sheet: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    // These read as null here, so a write is accepted and has no effect.
    case DomAtom::NodeValue:
    case DomAtom::Prefix: return EsPutResult::Done;
    // The null state marks a first run; PutByAtomRestart() passes the saved one.
    case DomAtom::TextContent: return SetTextContent(value, access, nullptr);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

EsPutResult DomNode::PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // Setting textContent is the one write handled here that can be broken off and resumed.
  if (atom == DomAtom::TextContent) return SetTextContent(value, access, access.restart);
  return DomObject::PutByAtomRestart(atom, value, access);
}

}  // namespace torvi
