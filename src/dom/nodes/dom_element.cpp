/*
 * Gives scripts the DOM view of a tree element: named properties, attributes as text, attributes
 * as Attr nodes, and live lookups of descendants. The attribute text lives in the tree's
 * HtmlElement; the DomElement adds only the Attr nodes made for it, kept in attrs_. Script calls
 * that write an attribute meet in SetOrRemoveAttribute, which reads the old value, changes the
 * tree inside an environment scope, and then fires mutation events if there are listeners.
 * GetAttrNode is the one place that finds or makes an Attr. An AttrNamespace without a value means
 * any namespace, while NamespaceIndex::None means exactly no namespace, and the two must not be
 * swapped.
 */
#include "dom/nodes/dom_element.h"

#include <unordered_map>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/mutation_events.h"
#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "dom/xpath/dom_xpath.h"
#include "script/heap/es_heap.h"
#include "script/heap/es_string.h"
#include "script/objects/es_object.h"
#include "xml/names/xml_namespace_table.h"
#include "xml/xml_document_info.h"

namespace torvi {
namespace {

/// The private slots in which an element keeps the objects that scripts read from it.

bool StartsWithOn(WideView name) { return name.size() > 2 && name[0] == 'o' && name[1] == 'n'; }

}  // namespace

// A null and an empty URI both mean no namespace. Otherwise the index depends on the prefix as
// well as the URI, which is how an attribute's prefix can be read back later from its index alone.
NamespaceIndex DomNamespaceIndex(std::optional<WideView> uri, WideView prefix) {
  if (!uri || uri->empty()) return NamespaceIndex::None;
  return XmlNamespaceTable::Get().GetIndex(*uri, prefix);
}

// The tree element is set only after Bind has succeeded, and node is written last, so a failed
// call leaves the caller's pointer as it was.
Status DomElement::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  std::unique_ptr<DomElement> made(new DomElement(owner));
  auto* bound = DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(DomPrototype::Element), "Element");
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

/// By a hash of the local name with ASCII letters in lower case, which every name that an Attr answers to shares.
/// Where several answer to one name and namespace, the one attached last is taken.
struct DomElement::AttrNodes {
  struct Node {
    DomAttr* attr;
    // Counts from 1, since AttachAttr increments before it stores; GetAttrNode relies on this by
    // using 0 for nothing found yet.
    uint64_t order;
  };
  std::unordered_multimap<uint32_t, Node> by_name;
  uint64_t attached = 0;

  // Folds only A to Z, so "ID" and "id" share a bucket: 'I' is 73 and becomes 105, the code of
  // 'i'. Equal hashes are therefore only a first sieve, and GetAttrNode still asks IsNamed and
  // compares the URI.
  static uint32_t Hash(WideView name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char16_t unit : name)
      hash = (hash ^ (unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit)) * 16777619u;
    return hash;
  }
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto& [hash, node] : by_name) visit(node.attr);
  }
};

// The Attr nodes keep the element alive and it keeps them: they are freed together, so neither may touch the other.
DomElement::DomElement(DomDocument* owner) : DomNode(DomNodeType::Element, owner) {}
// Defined here because attrs_ owns an AttrNodes, which is a complete type only in this file.
DomElement::~DomElement() = default;

bool DomElement::IsA(DomKind kind) const { return kind == DomKind::Element || DomNode::IsA(kind); }

// An element with prefix "svg" and tag name "rect" gives "svg:rect"; without a prefix there is no
// colon. Once there is no tree element behind the node, the result is the empty string.
WideString DomElement::GetQualifiedName(bool with_prefix) const {
  const HtmlElement* element = GetTreeElement();
  if (!element) return {};
  // Only tagName upper-cases the names of HTML elements; localName is the name as HTML defines it.
  if (!with_prefix) return WideString(element->GetName());
  WideString name = GetDomTagName(*element);
  const WideView prefix = XmlNamespaceTable::Get().GetEntry(element->ns_index()).prefix;
  return prefix.empty() ? name : WideString(prefix) + u":" + name;
}

// Names such as "onclick" are offered to the event handlers first, and fall through to the
// ordinary lookup when no handler property answers. The bare name "on" is too short to count.
EsGetResult DomElement::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (StartsWithOn(name)) {
    const EsGetResult handler = GetEventHandlerProperty(name, value, DomCallerOf(access));
    if (handler != EsGetResult::NotFound) return handler;
  }
  return DomNode::GetName(name, value, access);
}

EsPutResult DomElement::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (StartsWithOn(name)) {
    const EsPutResult handler = PutEventHandlerProperty(name, value, DomCallerOf(access));
    if (handler != EsPutResult::NotHandled) return handler;
  }
  return DomNode::PutName(name, value, access);
}

// Deleting a name from the element removes the attribute of that name, in whichever namespace it
// is found. Without such an attribute nothing is changed and the result is false.
bool DomElement::DeleteName(WideView name, EsHostRuntime& caller) {
  HtmlElement* element = GetTreeElement();
  if (!element || !DomHasAttribute(*element, name, std::nullopt)) return false;
  return IsOk(SetOrRemoveAttribute(name, std::nullopt, std::nullopt, DomCallerOf(&caller)));
}

// Takes one raw step in the tree and then skips nodes that are not elements. With the children
// text, comment and b, FirstChild starts at the text and walks forward to b, while LastChild
// starts at the end and walks backward. If the walk runs out, node is null and that goes to
// GetNodeResult.
EsGetResult DomElement::GetElementSibling(ElementStep step, EsExportedValue* value) {
  HtmlElement* element = GetTreeElement();
  if (!element) return FoundNull(value);
  using enum ElementStep;
  HtmlElement* node = step == FirstChild    ? element->FirstChildActual()
                      : step == LastChild   ? element->LastChildActual()
                      : step == NextSibling ? element->NextSiblingActual()
                                            : element->PrevSiblingActual();
  // Past text and comments in the same direction.
  const bool forward = step == FirstChild || step == NextSibling;
  while (node && !node->IsElement()) node = forward ? node->NextSiblingActual() : node->PrevSiblingActual();
  return GetNodeResult(node, value);
}

EsGetResult DomElement::GetKeptCollection(DomPrivateSlot slot, CollectionKind kind, EsExportedValue* value) {
  // A null value pointer asks only whether the property exists, so no collection is made for it.
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = nullptr;
  if (RanOutOfMemory(DomHTMLCollection::Make(*this, slot, this, kind, collection))) return EsGetResult::NoMemory;
  // The collection refers back to this element, and its slot belongs to the element's private ones
  // that SetRuntime carries along.
  SetKeepAlive();
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

EsGetResult DomElement::GetAttributesMap(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::Attributes;
  // A map stored by an earlier read is returned again, so that scripts comparing two reads of
  // attributes see one object.
  if (std::optional<EsExportedValue> kept = GetPrivate(kSlot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  DomNamedNodeMap* map = nullptr;
  if (!runtime || IsError(DomNamedNodeMap::Make(*runtime, std::make_unique<ElementAttributesBackend>(*this), map)))
    return EsGetResult::NoMemory;
  // A failed store does not fail the read: the caller still gets the map, and the next read simply
  // makes another.
  IgnoreStatus(StorePrivate(kSlot, *map->GetEngineObject()));
  return FoundObject(value, map->GetEngineObject());
}

EsGetResult DomElement::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  switch (atom) {
    case DomAtom::TagName:
    case DomAtom::NodeName: return FoundText(value, GetQualifiedName(true));
    case DomAtom::NamespaceURI: {
      const WideView uri = element ? XmlNamespaceTable::Get().GetEntry(element->ns_index()).uri : WideView();
      // Indexes up to and including Html count as having no namespace to report, so plain HTML
      // elements read as null here and in Prefix below. The test for an empty URI covers table
      // entries beyond them.
      const bool none = !element || element->ns_index() <= NamespaceIndex::Html || uri.empty();
      return none ? FoundNull(value) : FoundText(value, uri);
    }
    case DomAtom::Prefix: {
      const WideView prefix = element ? XmlNamespaceTable::Get().GetEntry(element->ns_index()).prefix : WideView();
      const bool none = !element || element->ns_index() <= NamespaceIndex::Html || prefix.empty();
      return none ? FoundNull(value) : FoundText(value, prefix);
    }
    case DomAtom::Attributes: return GetAttributesMap(value);
    case DomAtom::Children: return GetKeptCollection(DomPrivateSlot::Children, CollectionKind::Children, value);
    case DomAtom::All: return GetKeptCollection(DomPrivateSlot::All, CollectionKind::All, value);
    case DomAtom::FirstElementChild: return GetElementSibling(ElementStep::FirstChild, value);
    case DomAtom::LastElementChild: return GetElementSibling(ElementStep::LastChild, value);
    case DomAtom::NextElementSibling: return GetElementSibling(ElementStep::NextSibling, value);
    case DomAtom::PreviousElementSibling: return GetElementSibling(ElementStep::PreviousSibling, value);
    // The text is gathered from the content, so the null check comes first to spare that work when
    // only the existence of the property is asked.
    case DomAtom::Text: return value ? FoundText(value, GetTextContent()) : EsGetResult::Found;
    // Layout properties get the first try, and only NotFound passes on to DomNode. Other results,
    // such as a failure, are returned as they are.
    default: {
      const EsGetResult geometry = GetGeometry(atom, value, access);
      return geometry != EsGetResult::NotFound ? geometry : DomNode::GetByAtom(atom, value, access);
    }
  }
}

EsGetResult DomElement::GetByAtomRestart(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // The only reads of an element that wait are those of its layout, and they wait once.
  const EsGetResult geometry = GetGeometry(atom, value, access);
  return geometry != EsGetResult::NotFound ? geometry : DomNode::GetByAtomRestart(atom, value, access);
}

// Adds the event handler names after those of DomNode; with no tree element the base names stand
// alone.
Status DomElement::EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) {
  RETURN_IF_ERROR(DomNode::EnumerateAtoms(names, caller));
  if (const HtmlElement* element = GetTreeElement()) DomEventHandlerNamesForElement(*element, names);
  return STATUS_OK;
}

// tagName raises an exception on assignment, while the navigation properties report NotHandled and
// leave the value to the caller. The default branch tries the geometry properties first, and an
// empty optional there means that the atom is not one of them.
EsPutResult DomElement::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::TagName: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::Text: return SetTextContent(value, access, nullptr);
    case DomAtom::All:
    case DomAtom::FirstElementChild:
    case DomAtom::LastElementChild:
    case DomAtom::NextElementSibling:
    case DomAtom::PreviousElementSibling: return EsPutResult::NotHandled;
    default:
      if (std::optional<EsPutResult> scrolled = PutGeometry(atom, value)) return *scrolled;
      return DomNode::PutByAtom(atom, value, access);
  }
}

Status DomElement::SetRuntime(DomRuntime& runtime) {
  RETURN_IF_ERROR(DomNode::SetRuntime(runtime));
  if (attrs_) {
    // Written as a loop and not through ForEach, because RETURN_IF_ERROR has to leave SetRuntime
    // itself and would only leave the lambda.
    for (const auto& [hash, node] : attrs_->by_name) RETURN_IF_ERROR(node.attr->SetRuntime(runtime));
  }
  RETURN_IF_ERROR(DomXPathNamespace::SetRuntimeOfAll(*this, runtime));
  // These are the slots filled by GetKeptCollection and GetAttributesMap; an object kept in a new
  // slot has to be added here to follow the element to another runtime.
  for (const DomPrivateSlot slot : {DomPrivateSlot::All, DomPrivateSlot::Children, DomPrivateSlot::Attributes})
    RETURN_IF_ERROR(MovePrivateToRuntime(slot));
  return STATUS_OK;
}

void DomElement::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  // attrs_ holds bare pointers that the heap knows nothing of, so an Attr that no script refers to
  // stays alive only through this mark.
  if (attrs_) attrs_->ForEach([&](DomAttr* attr) { heap.Mark(attr->GetEngineObject()); });
}

void DomElement::SetOwnerDocument(DomDocument* document) {
  DomNode::SetOwnerDocument(document);
  if (attrs_) attrs_->ForEach([&](DomAttr* attr) { attr->SetOwnerDocument(document); });
  DomXPathNamespace::SetOwnerDocumentOfAll(*this, document);
}

// Does not look for an Attr already held under the same name: both stay in the map, and the higher
// order number makes GetAttrNode choose the new one. The entry is filed under the local name as it
// is now, and DetachAttr recomputes the hash from that name, so it must not change while the Attr
// is attached.
void DomElement::AttachAttr(DomAttr& attr) {
  if (!attrs_) attrs_ = std::make_unique<AttrNodes>();
  attrs_->by_name.emplace(AttrNodes::Hash(attr.GetLocalName()), AttrNodes::Node{&attr, ++attrs_->attached});
  attr.Attach(*this);
  SetKeepAlive();
}

// Takes the Attr out of the map only; its own link to the element is not touched here. Entries are
// compared by address, since several Attr nodes can share a hash, and the function returns right
// after the erase because the iterator is then invalid.
void DomElement::DetachAttr(DomAttr& attr) {
  if (!attrs_) return;
  auto [at, end] = attrs_->by_name.equal_range(AttrNodes::Hash(attr.GetLocalName()));
  for (; at != end; ++at) {
    if (at->second.attr == &attr) {
      attrs_->by_name.erase(at);
      return;
    }
  }
}

// Attributes.

Status DomElement::GetAttrNode(WideView name, AttrNamespace ns, AttrNodeLookup lookup, DomAttr*& attr) {
  // A null attr with STATUS_OK is a normal result and means that none was found and the lookup
  // flags did not ask for one. Callers must test for it unless they passed always_make.
  attr = nullptr;
  HtmlElement* element = GetTreeElement();
  if (!element) return STATUS_ERROR;
  const HtmlAttrEntry* entry = element->FindAttr(name, ns, element->name_case());
  const bool present = entry && DomHasAttribute(*element, name, ns);
  NamespaceIndex index = ns.value_or(NamespaceIndex::None);
  WideView local_name = name;
  // The attribute in the tree decides the name and namespace to search by. If a script asks for
  // any namespace and the entry found has one of its own, the entry's index is used, so the Attr
  // gets the right URI and prefix.
  if (present) {
    if (entry->ns != NamespaceIndex::None) index = entry->ns;
    local_name = entry->Name();
  }
  std::optional<WideView> uri;
  std::optional<WideView> prefix;
  // Below this bound uri stays empty, and then only an Attr without a URI can match in the search
  // that follows.
  if (index > NamespaceIndex::Html) {
    const XmlNamespaceTable::Entry& namespace_entry = XmlNamespaceTable::Get().GetEntry(index);
    if (!namespace_entry.uri.empty()) uri = namespace_entry.uri;
    if (!namespace_entry.prefix.empty()) prefix = namespace_entry.prefix;
  }
  if (attrs_) {
    // Several Attr nodes can answer to one name, and a multimap has no useful order among them, so
    // the whole range is walked for the highest order number. With orders 2 and 5 matching, the
    // one with 5 is returned.
    uint64_t newest = 0;
    for (auto [at, end] = attrs_->by_name.equal_range(AttrNodes::Hash(local_name)); at != end; ++at) {
      DomAttr* candidate = at->second.attr;
      const std::optional<WideString>& candidate_uri = candidate->GetUri();
      const bool same_uri = candidate_uri ? uri && *candidate_uri == *uri : !uri;
      if (at->second.order > newest && candidate->IsNamed(local_name) && same_uri) {
        attr = candidate;
        newest = at->second.order;
      }
    }
    if (attr) return STATUS_OK;
  }
  if (!((lookup.attach_if_present && present) || lookup.always_make)) return STATUS_OK;
  RETURN_IF_ERROR(DomAttr::Make(*this, local_name, uri, prefix, false, attr));
  // An Attr made by always_make for an attribute that is absent is not attached, so the element
  // does not hold it and a later call will not find it.
  if (present) AttachAttr(*attr);
  return STATUS_OK;
}

bool DomElement::HasAttrModifiedListeners() const { return HasMutationListeners(DomEventType::DomAttrModified); }

// DOMSubtreeModified counts too, because FireAttrModified sends that event after DOMAttrModified.
bool DomElement::HasAttributeChangeListeners() const {
  return HasAttrModifiedListeners() || HasMutationListeners(DomEventType::DomSubtreeModified);
}

// The two values choose the kind of change: "a" then "b" is a modification, none then "b" an
// addition, "a" then none a removal. A missing side is sent as empty text, so listeners must tell
// the cases apart by the kind. With neither value nothing happened and no event is sent.
Status DomElement::FireAttrModified(EsThread* thread, DomAttr& attr, std::optional<WideView> previous,
                                    std::optional<WideView> next) {
  if (!previous && !next) return STATUS_OK;
  const AttrChange change = previous && next ? AttrChange::Modification
                            : next           ? AttrChange::Addition
                                             : AttrChange::Removal;
  RETURN_IF_ERROR(DomMutationEvent::SendAttrModified(thread, *this, &attr, change, attr.GetQualifiedName(),
                                                     previous.value_or(WideView()), next.value_or(WideView())));
  return FireSubtreeModified(thread);
}

Status DomElement::FireAttrModifiedByName(EsThread* thread, WideView name, AttrNamespace ns,
                                          std::optional<WideView> previous, std::optional<WideView> next) {
  DomAttr* attr = nullptr;
  // always_make is what allows the dereference below: the attribute may already be gone, and then
  // a detached Attr stands for it in the event.
  RETURN_IF_ERROR(GetAttrNode(name, ns, {.attach_if_present = true, .always_make = true}, attr));
  return FireAttrModified(thread, *attr, previous, next);
}

// Null when there is no owner document, when it carries no XML information, or when that has no
// DTD. Removal passes the result on to DomRemoveAttribute.
const XmlDtd* DomElement::OwnDtd() const {
  const DomDocument* owner = GetOwnerDocument();
  const XmlDocumentInfo* info = owner ? owner->GetXmlDocumentInfo() : nullptr;
  return info ? info->dtd.get() : nullptr;
}

// A missing value means removal. The order matters: the old value and the Attr are fetched while
// the tree still has them, the change is made within the scope, and events go out only after the
// scope has closed, because a listener may run script that changes the element again.
Status DomElement::SetOrRemoveAttribute(WideView name, AttrNamespace ns, std::optional<WideView> value,
                                        DomRuntime* caller) {
  HtmlElement* element = GetTreeElement();
  DomEnvironment* environment = GetEnvironment();
  if (!element || !environment) return STATUS_ERROR;
  const bool listeners = HasAttributeChangeListeners();
  std::optional<WideString> previous;
  // The old value serves only the events, so the copy is skipped when nobody listens.
  if (listeners) previous = DomGetAttribute(*element, name, ns);

  // Without listeners, only an Attr that a script already holds needs to hear of the change; none is made for it.
  DomAttr* attr = nullptr;
  RETURN_IF_ERROR(GetAttrNode(name, ns, {.attach_if_present = listeners}, attr));
  const DocumentContext context = GetDocumentContext();
  {
    DomEnvironmentScope scope(*environment, caller);
    scope.SetScriptAttribute();
    if (value) {
      const HtmlAttrEntry* existing = element->FindAttr(name, ns, element->name_case());
      const NamespaceIndex index = ns ? *ns : existing ? existing->ns : NamespaceIndex::None;
      // Without a given namespace, an attribute that already answers to the name is overwritten
      // under its own stored name and namespace, so setAttribute does not add a second one beside
      // it. With a namespace, the caller's name and index are used unchanged.
      DomSetAttribute(*element, context, existing && !ns ? existing->Name() : name, index, *value);
    } else {
      // The Attr is detached before the attribute leaves the tree, and the pointer stays in use:
      // after a removal it is the node that the event carries.
      if (attr) attr->Detach();
      DomRemoveAttribute(*element, context, name, ns, OwnDtd());
    }
  }
  if (!listeners) return STATUS_OK;
  // Read back from the tree, not taken from value, so that the event reports what the element
  // holds now. After a removal this can still find a value, and the change then counts as a
  // modification.
  std::optional<WideString> next = DomGetAttribute(*element, name, ns);
  if (next) RETURN_IF_ERROR(GetAttrNode(name, ns, {.attach_if_present = true}, attr));
  // Reached when there was no attribute before and there is none now, as in removing one that
  // never existed. It keeps attr from being null below; FireAttrModified then finds both values
  // missing and sends nothing.
  if (!attr) RETURN_IF_ERROR(GetAttrNode(name, ns, {.always_make = true}, attr));
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  return FireAttrModified(thread, *attr, previous, next);
}

namespace {

/// An attribute name that a method names: any namespace for the plain forms, the one the NS forms give.
struct AttributeName {
  WideString name;
  AttrNamespace ns;
};

/// The NS forms: a prefix in the name needs a namespace, and the name is its local part. Null for NAMESPACE_ERR.
std::optional<AttributeName> ResolveNamespaced(std::optional<WideView> uri, WideView qualified) {
  // With a URI, "xlink:href" gives the prefix "xlink" and the name "href"; without one the same
  // text gives null. Only the first colon splits, so "a:b:c" has the local part "b:c". The
  // resulting ns is always set, which makes the NS methods match one namespace and never any.
  const bool has_uri = uri && !uri->empty();
  WideView prefix;
  WideView local = qualified;
  if (const size_t colon = qualified.find(u':'); colon != WideView::npos) {
    if (!has_uri) return std::nullopt;
    prefix = qualified.substr(0, colon);
    local = qualified.substr(colon + 1);
  }
  return AttributeName{WideString(local), has_uri ? DomNamespaceIndex(*uri, prefix) : NamespaceIndex::None};
}

/// The tree element behind a method's element, which every attribute method needs.
DomResult<HtmlElement*> TreeElementOf(DomElement& element) {
  HtmlElement* tree_element = element.GetTreeElement();
  if (!tree_element) return DomFailure::Failed();
  return tree_element;
}

}  // namespace

// DOM Level 3 Core §1.4, Element: the attribute methods.

DomResult<std::optional<WideString>> DomElement::ReadAttribute(const DomCall& call, WideView name, AttrNamespace ns) {
  DomResult<HtmlElement*> tree_element = TreeElementOf(*this);
  if (!tree_element.ok()) return tree_element.failure();
  DomEnvironment* environment = GetEnvironment();
  // Held in an optional so that the scope, when there is an environment, stays open until the
  // value has been read; without one the read goes on unscoped.
  std::optional<DomEnvironmentScope> scope;
  if (environment) scope.emplace(*environment, call.Caller());
  HtmlElement& element = *tree_element.value();
  // Asked separately so that an absent attribute comes back as null and not as some text.
  if (!DomHasAttribute(element, name, ns)) return std::optional<WideString>();
  return DomGetAttribute(element, name, ns);
}

DomResult<bool> DomElement::HasNamedAttribute(WideView name, AttrNamespace ns) {
  DomResult<HtmlElement*> tree_element = TreeElementOf(*this);
  if (!tree_element.ok()) return tree_element.failure();
  return DomHasAttribute(*tree_element.value(), name, ns);
}

DomResult<void> DomElement::ChangeAttribute(const DomCall& call, WideView name, AttrNamespace ns,
                                            std::optional<WideView> value) {
  DOM_RETURN_IF_FAILED(TreeElementOf(*this));
  // A namespaced attribute keeps the prefix it was set with, which the namespace index carries.
  return DomResult<void>::FromStatus(SetOrRemoveAttribute(name, ns, value, call.Caller()));
}

DomResult<std::optional<WideString>> DomElement::getAttribute(const DomCall& call, WideView name) {
  return ReadAttribute(call, name, std::nullopt);
}

DomResult<std::optional<WideString>> DomElement::getAttributeNS(const DomCall& call, std::optional<WideView> uri,
                                                                WideView name) {
  // Checked ahead of the name, here and in the other NS methods, so an element with no tree
  // element reports that failure and not a namespace exception.
  DOM_RETURN_IF_FAILED(TreeElementOf(*this));
  const std::optional<AttributeName> resolved = ResolveNamespaced(uri, name);
  if (!resolved) return DomExceptionCode::Namespace;
  return ReadAttribute(call, resolved->name, resolved->ns);
}

DomResult<bool> DomElement::hasAttribute(WideView name) { return HasNamedAttribute(name, std::nullopt); }

DomResult<bool> DomElement::hasAttributeNS(std::optional<WideView> uri, WideView name) {
  DOM_RETURN_IF_FAILED(TreeElementOf(*this));
  const std::optional<AttributeName> resolved = ResolveNamespaced(uri, name);
  if (!resolved) return DomExceptionCode::Namespace;
  return HasNamedAttribute(resolved->name, resolved->ns);
}

DomResult<void> DomElement::setAttribute(const DomCall& call, WideView name, WideView value) {
  return ChangeAttribute(call, name, std::nullopt, value);
}

DomResult<void> DomElement::setAttributeNS(const DomCall& call, std::optional<WideView> uri, WideView name,
                                           WideView value) {
  DOM_RETURN_IF_FAILED(TreeElementOf(*this));
  const std::optional<AttributeName> resolved = ResolveNamespaced(uri, name);
  if (!resolved) return DomExceptionCode::Namespace;
  return ChangeAttribute(call, resolved->name, resolved->ns, value);
}

DomResult<void> DomElement::removeAttribute(const DomCall& call, WideView name) {
  // The script property below is deleted only once the attribute change has succeeded.
  DomResult<void> removed = ChangeAttribute(call, name, std::nullopt, std::nullopt);
  if (!removed.ok()) return removed;
  // A property that a script gave the element under the same name goes with it: pages that mark elements with
  // their own properties clear the marks this way, and a mark left behind would make the element look marked the
  // next time they look.
  if (EsObject* object = GetEngineObject()) {
    // A name such as "12" is a number key in the engine and would not be found as text, so it is
    // parsed as an array index first.
    const std::optional<uint32_t> index = EsParseArrayIndex(name);
    object->DeleteProperty(index ? EsKey(*index) : EsKey(EsAtom::FromText(name)));
  }
  return removed;
}

DomResult<void> DomElement::removeAttributeNS(const DomCall& call, std::optional<WideView> uri, WideView name) {
  DOM_RETURN_IF_FAILED(TreeElementOf(*this));
  const std::optional<AttributeName> resolved = ResolveNamespaced(uri, name);
  if (!resolved) return DomExceptionCode::Namespace;
  return ChangeAttribute(call, resolved->name, resolved->ns, std::nullopt);
}

// The Attr-node methods.

DomResult<DomAttr*> DomElement::FindAttrNode(WideView name, AttrNamespace ns) {
  DomAttr* attr = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(GetAttrNode(name, ns, {.attach_if_present = true}, attr)));
  HtmlElement* tree_element = GetTreeElement();
  // GetAttrNode may return an Attr that is still held although the tree has no such attribute;
  // only one whose attribute is present is handed to the script.
  const bool present = tree_element && DomHasAttribute(*tree_element, name, ns);
  return attr && present ? attr : nullptr;
}

DomResult<DomAttr*> DomElement::getAttributeNode(WideView name) { return FindAttrNode(name, std::nullopt); }

DomResult<DomAttr*> DomElement::getAttributeNodeNS(std::optional<WideView> uri, WideView name) {
  // A null URI must become None here, because an empty AttrNamespace would match the name in any
  // namespace. No prefix is known at this point, so the index is asked for by URI alone.
  return FindAttrNode(name, uri ? AttrNamespace(DomNamespaceIndex(*uri)) : NamespaceIndex::None);
}

DomResult<DomAttr*> DomElement::setAttributeNode(const DomCall& call, DomAttr& attr) {
  return SetAttrNode(attr, false, call.Caller());
}

DomResult<DomAttr*> DomElement::setAttributeNodeNS(const DomCall& call, DomAttr& attr) {
  return SetAttrNode(attr, true, call.Caller());
}

// Setting an Attr that this element already owns changes nothing and returns it. One owned by
// another element is refused before the documents are compared, so that error wins when both
// apply.
DomResult<DomAttr*> DomElement::SetAttrNode(DomAttr& attr, bool namespace_form, DomRuntime* caller) {
  if (attr.GetOwnerElement() == this) return &attr;
  if (attr.GetOwnerElement()) return DomExceptionCode::InuseAttribute;
  if (attr.GetEnvironment() != GetEnvironment() || attr.GetOwnerDocument() != GetOwnerDocument())
    return DomExceptionCode::WrongDocument;

  const AttrNamespace lookup = !namespace_form || !attr.GetUri() ? AttrNamespace() : attr.GetNamespace();
  DomAttr* old = nullptr;
  // The Attr to be replaced must be found before the new one is attached: afterwards the new one
  // has the higher order number and would be returned in its place. Removing the old attribute
  // detaches its node, which is then the result.
  DOM_RETURN_IF_FAILED(
      DomResult<void>::FromStatus(GetAttrNode(attr.GetLocalName(), lookup, {.attach_if_present = true}, old)));
  if (old)
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(
        SetOrRemoveAttribute(old->GetLocalName(), old->GetNamespace(), std::nullopt, caller)));
  // Copied out while the Attr still belongs to no element, since the next step ties it to this
  // one.
  const WideString value = attr.GetValue();
  // Attached before the value is stored, so that SetOrRemoveAttribute finds this very node for its
  // events and does not make another for the same attribute.
  AttachAttr(attr);
  // An Attr without a URI is stored under None explicitly; an empty AttrNamespace would let the
  // store land on a same-named attribute of another namespace.
  const AttrNamespace store = attr.GetUri() ? attr.GetNamespace() : AttrNamespace(NamespaceIndex::None);
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(SetOrRemoveAttribute(attr.GetLocalName(), store, value, caller)));
  return old;
}

DomResult<DomAttr*> DomElement::removeAttributeNode(const DomCall& call, DomAttr& attr) {
  // The check is on identity, so an Attr of the same name on another element is refused, and so is
  // one already removed.
  if (attr.GetOwnerElement() != this) return DomExceptionCode::NotFound;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(
      SetOrRemoveAttribute(attr.GetLocalName(), attr.GetNamespace(), std::nullopt, call.Caller())));
  return &attr;
}

DomResult<DomHTMLCollection*> DomElement::ClassNameCollection(DomNode& root, WideView names) {
  std::vector<WideString> split = SplitClassNames(names);
  // Noted before the call below moves split away; the order in which arguments are evaluated is
  // not fixed, so testing it there could see the moved-from vector. A string with no class names
  // passes a null root.
  const bool empty = split.empty();
  DomHTMLCollection* collection = nullptr;
  DomRuntime* runtime = root.GetDomRuntime();
  if (!runtime ||
      IsError(DomHTMLCollection::MakeNodeList(*runtime, empty ? nullptr : &root, false,
                                              std::make_unique<DomClassNameFilter>(std::move(split)), collection)))
    return DomFailure::NoMemory();
  return collection;
}

DomResult<DomHTMLCollection*> DomElement::TagNameCollection(std::optional<WideView> ns, WideView name,
                                                            bool namespace_form) {
  DomDocument* document = GetOwnerDocument();
  // Names are compared exactly only in an XML document; an element with no owner document is
  // treated like HTML.
  const bool exact_case = document && document->IsXml();
  auto filter =
      std::make_unique<DomTagNameFilter>(nullptr, ns, name.empty() ? std::nullopt : std::optional(name), exact_case,
                                         namespace_form ? TagNameForm::Local : TagNameForm::Qualified);
  DomHTMLCollection* collection = nullptr;
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime || IsError(DomHTMLCollection::MakeNodeList(*runtime, this, false, std::move(filter), collection)))
    return DomFailure::NoMemory();
  return collection;
}

DomResult<DomHTMLCollection*> DomElement::getElementsByTagName(WideView name) {
  // The "*" fills the namespace argument, which is distinct from the null that the NS form passes
  // for no namespace.
  return TagNameCollection(u"*", name, false);
}

DomResult<DomHTMLCollection*> DomElement::getElementsByTagNameNS(std::optional<WideView> uri, WideView name) {
  // An empty URI is turned into null, so both spellings of no namespace give the same filter.
  return TagNameCollection(uri && !uri->empty() ? uri : std::nullopt, name, true);
}

DomResult<DomHTMLCollection*> DomElement::getElementsByClassName(WideView names) {
  return ClassNameCollection(*this, names);
}

DomResult<bool> DomElement::contains(DomNode& other) { return DomNode::Contains(*this, other); }

}  // namespace torvi
