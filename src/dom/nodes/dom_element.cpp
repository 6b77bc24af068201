#include "dom/nodes/dom_element.h"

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
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

/// The private slots in which an element keeps the objects that scripts read from it.

bool StartsWithOn(WideView name) { return name.size() > 2 && name[0] == 'o' && name[1] == 'n'; }

EsCallResult Refused() { return EsCallResult::Error; }

}  // namespace

NamespaceIndex DomNamespaceIndex(std::optional<WideView> uri, WideView prefix) {
  if (!uri || uri->empty()) return NamespaceIndex::None;
  return XmlNamespaceTable::Get().GetIndex(*uri, prefix);
}

Status DomElement::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  std::unique_ptr<DomElement> made(new DomElement(owner));
  auto* bound = DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(DomPrototype::Element), "Element");
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

// The Attr nodes keep the element alive and it keeps them: they are freed together, so neither may touch the other.
DomElement::~DomElement() = default;

bool DomElement::IsA(DomKind kind) const { return kind == DomKind::Element || DomNode::IsA(kind); }

WideString DomElement::GetQualifiedName(bool with_prefix) const {
  const HtmlElement* element = GetTreeElement();
  if (!element) return {};
  // Only tagName upper-cases the names of HTML elements; localName is the name as HTML defines it.
  if (!with_prefix) return WideString(element->GetName());
  WideString name = GetDomTagName(*element);
  const WideView prefix = XmlNamespaceTable::Get().GetEntry(element->ns_index()).prefix;
  return prefix.empty() ? name : WideString(prefix) + u":" + name;
}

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

bool DomElement::DeleteName(WideView name, EsHostRuntime& caller) {
  HtmlElement* element = GetTreeElement();
  if (!element || !DomHasAttribute(*element, name, std::nullopt)) return false;
  return IsOk(SetOrRemoveAttribute(name, std::nullopt, std::nullopt, DomCallerOf(&caller)));
}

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
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = nullptr;
  if (RanOutOfMemory(DomHTMLCollection::Make(*this, slot, this, kind, collection))) return EsGetResult::NoMemory;
  SetKeepAlive();
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

EsGetResult DomElement::GetAttributesMap(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::Attributes;
  if (std::optional<EsExportedValue> kept = GetPrivate(kSlot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  DomNamedNodeMap* map = nullptr;
  if (!runtime || IsError(DomNamedNodeMap::Make(*runtime, std::make_unique<ElementAttributesBackend>(*this), map)))
    return EsGetResult::NoMemory;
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
    case DomAtom::Text: return value ? FoundText(value, GetTextContent()) : EsGetResult::Found;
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

Status DomElement::EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) {
  RETURN_IF_ERROR(DomNode::EnumerateAtoms(names, caller));
  if (const HtmlElement* element = GetTreeElement()) DomEventHandlerNamesForElement(*element, names);
  return STATUS_OK;
}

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
  for (DomAttr* attr : attrs_) RETURN_IF_ERROR(attr->SetRuntime(runtime));
  RETURN_IF_ERROR(DomXPathNamespace::SetRuntimeOfAll(*this, runtime));
  for (const DomPrivateSlot slot : {DomPrivateSlot::All, DomPrivateSlot::Children, DomPrivateSlot::Attributes})
    RETURN_IF_ERROR(MovePrivateToRuntime(slot));
  return STATUS_OK;
}

void DomElement::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  for (DomAttr* attr : attrs_) heap.Mark(attr->GetEngineObject());
}

void DomElement::SetOwnerDocument(DomDocument* document) {
  DomNode::SetOwnerDocument(document);
  for (DomAttr* attr : attrs_) attr->SetOwnerDocument(document);
  DomXPathNamespace::SetOwnerDocumentOfAll(*this, document);
}

void DomElement::AttachAttr(DomAttr& attr) {
  attrs_.insert(attrs_.begin(), &attr);
  attr.Attach(*this);
  SetKeepAlive();
}

void DomElement::DetachAttr(DomAttr& attr) { std::erase(attrs_, &attr); }

// Attributes.

Status DomElement::GetAttrNode(WideView name, AttrNamespace ns, AttrNodeLookup lookup, DomAttr*& attr) {
  attr = nullptr;
  HtmlElement* element = GetTreeElement();
  if (!element) return STATUS_ERROR;
  const HtmlAttrEntry* entry = element->FindAttr(name, ns, element->name_case());
  const bool present = entry && DomHasAttribute(*element, name, ns);
  NamespaceIndex index = ns.value_or(NamespaceIndex::None);
  WideView local_name = name;
  if (present) {
    if (entry->ns != NamespaceIndex::None) index = entry->ns;
    local_name = entry->Name();
  }
  std::optional<WideView> uri;
  std::optional<WideView> prefix;
  if (index > NamespaceIndex::Html) {
    const XmlNamespaceTable::Entry& namespace_entry = XmlNamespaceTable::Get().GetEntry(index);
    if (!namespace_entry.uri.empty()) uri = namespace_entry.uri;
    if (!namespace_entry.prefix.empty()) prefix = namespace_entry.prefix;
  }
  for (DomAttr* candidate : attrs_) {
    const std::optional<WideString>& candidate_uri = candidate->GetUri();
    const bool same_uri = candidate_uri ? uri && *candidate_uri == *uri : !uri;
    if (candidate->IsNamed(local_name) && same_uri) {
      attr = candidate;
      return STATUS_OK;
    }
  }
  if (!((lookup.attach_if_present && present) || lookup.always_make)) return STATUS_OK;
  RETURN_IF_ERROR(DomAttr::Make(*this, local_name, uri, prefix, false, attr));
  if (present) AttachAttr(*attr);
  return STATUS_OK;
}

bool DomElement::HasAttrModifiedListeners() const { return HasMutationListeners(DomEventType::DomAttrModified); }

bool DomElement::HasAttributeChangeListeners() const {
  return HasAttrModifiedListeners() || HasMutationListeners(DomEventType::DomSubtreeModified);
}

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
  RETURN_IF_ERROR(GetAttrNode(name, ns, {.attach_if_present = true, .always_make = true}, attr));
  return FireAttrModified(thread, *attr, previous, next);
}

Status DomElement::SetOrRemoveAttribute(WideView name, AttrNamespace ns, std::optional<WideView> value,
                                        DomRuntime* caller) {
  HtmlElement* element = GetTreeElement();
  DomEnvironment* environment = GetEnvironment();
  if (!element || !environment) return STATUS_ERROR;
  const bool listeners = HasAttributeChangeListeners();
  std::optional<WideString> previous;
  if (listeners) previous = DomGetAttribute(*element, name, ns);

  DomAttr* attr = nullptr;
  RETURN_IF_ERROR(GetAttrNode(name, ns, {.attach_if_present = true}, attr));
  const DocumentContext context = GetDocumentContext();
  {
    DomEnvironmentScope scope(*environment, caller);
    scope.SetScriptAttribute();
    if (value) {
      const HtmlAttrEntry* existing = element->FindAttr(name, ns, element->name_case());
      const NamespaceIndex index = ns ? *ns : existing ? existing->ns : NamespaceIndex::None;
      DomSetAttribute(*element, context, existing && !ns ? existing->Name() : name, index, *value);
    } else {
      if (attr) attr->Detach();
      DomRemoveAttribute(*element, context, name, ns);
    }
  }
  if (!listeners) return STATUS_OK;
  std::optional<WideString> next = DomGetAttribute(*element, name, ns);
  if (next) RETURN_IF_ERROR(GetAttrNode(name, ns, {.attach_if_present = true}, attr));
  if (!attr) RETURN_IF_ERROR(GetAttrNode(name, ns, {.always_make = true}, attr));
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  return FireAttrModified(thread, *attr, previous, next);
}

// The natives.

namespace {

bool PassesOriginCheck(const DomCall& call, const DomObject& object) {
  return DomObject::CheckRuntimeAccess(object, call.Caller());
}

}  // namespace

EsCallResult DomElement::AccessAttribute(const DomCall& call, EsExportedValue& result, AttributeMethod method) {
  if (auto refused = DomCheckThis(call, DomKind::Element, result)) return *refused;
  const bool namespace_form = method == AttributeMethod::GetNS || method == AttributeMethod::HasNS ||
                              method == AttributeMethod::SetNS || method == AttributeMethod::RemoveNS;
  const bool sets = method == AttributeMethod::Set || method == AttributeMethod::SetNS;
  const std::string_view checks = namespace_form ? (sets ? "Sss" : "Ss") : (sets ? "ss" : "s");
  if (auto refused = DomCheckArguments(call, checks, result)) return *refused;
  auto& element = static_cast<DomElement&>(*call.This());
  if (!PassesOriginCheck(call, element)) return Refused();
  HtmlElement* tree_element = element.GetTreeElement();
  if (!tree_element) return EsCallResult::Value;

  WideString name = *AsString(call.Argument(namespace_form ? 1 : 0));
  AttrNamespace ns;
  if (namespace_form) {
    const WideString* uri = AsString(call.Argument(0));
    const bool has_uri = uri && !uri->empty();
    WideView prefix;
    if (const size_t colon = name.find(u':'); colon != WideString::npos) {
      prefix = WideView(name).substr(0, colon);
      if (!has_uri) return element.CallThrowDomException(DomExceptionCode::Namespace, result);
    }
    ns = has_uri ? DomNamespaceIndex(*uri, prefix) : NamespaceIndex::None;
    if (!prefix.empty()) name.erase(0, prefix.size() + 1);
  }

  switch (method) {
    case AttributeMethod::Get:
    case AttributeMethod::GetNS: {
      DomEnvironment* environment = element.GetEnvironment();
      std::optional<DomEnvironmentScope> scope;
      if (environment) scope.emplace(*environment, call.Caller());
      std::optional<WideString> text =
          DomHasAttribute(*tree_element, name, ns) ? DomGetAttribute(*tree_element, name, ns) : std::nullopt;
      result = text ? EsExportedValue(std::move(*text)) : EsExportedValue(nullptr);
      return EsCallResult::Value;
    }
    case AttributeMethod::Has:
    case AttributeMethod::HasNS: result = DomHasAttribute(*tree_element, name, ns); return EsCallResult::Value;
    case AttributeMethod::Set:
    case AttributeMethod::SetNS: {
      const WideString& value = *AsString(call.Argument(namespace_form ? 2 : 1));
      // A namespaced attribute keeps the prefix it was set with, which the namespace index carries.
      if (RanOutOfMemory(element.SetOrRemoveAttribute(name, ns, value, call.Caller()))) return EsCallResult::NoMemory;
      return EsCallResult::Value;
    }
    case AttributeMethod::Remove:
    case AttributeMethod::RemoveNS:
      if (RanOutOfMemory(element.SetOrRemoveAttribute(name, ns, std::nullopt, call.Caller())))
        return EsCallResult::NoMemory;
      return EsCallResult::Value;
  }
  return EsCallResult::Value;
}

EsCallResult DomElement::getAttributeNode(const DomCall& call, EsExportedValue& result, NameForm form) {
  if (auto refused = DomCheckThis(call, DomKind::Element, result)) return *refused;
  auto& element = static_cast<DomElement&>(*call.This());
  if (!PassesOriginCheck(call, element)) return Refused();
  const bool namespace_form = form == NameForm::NS;
  if (auto refused = DomCheckArguments(call, namespace_form ? "Ss" : "s", result)) return *refused;
  AttrNamespace ns;
  WideView name = *AsString(call.Argument(namespace_form ? 1 : 0));
  if (namespace_form) {
    const WideString* uri = AsString(call.Argument(0));
    ns = uri ? DomNamespaceIndex(*uri) : NamespaceIndex::None;
  }
  DomAttr* attr = nullptr;
  if (RanOutOfMemory(element.GetAttrNode(name, ns, {.attach_if_present = true}, attr))) return EsCallResult::NoMemory;
  HtmlElement* tree_element = element.GetTreeElement();
  const bool present = tree_element && DomHasAttribute(*tree_element, name, ns);
  result = attr && present ? EsExportedValue(attr->GetEngineObject()) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

namespace {

/// The Attr argument of the Attr-node methods; WRONG_ARGUMENTS_ERR for anything else.
std::optional<EsCallResult> AttrArgument(const DomCall& call, DomAttr*& attr, EsExportedValue& result) {
  if (auto refused = DomCheckArguments(call, "o", result)) return refused;
  DomObject* object = DomObject::FromEngineObject(AsObject(call.Argument(0)));
  if (!object || !object->IsA(DomAttr::kKind)) {
    return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  }
  attr = static_cast<DomAttr*>(object);
  return std::nullopt;
}

}  // namespace

EsCallResult DomElement::setAttributeNode(const DomCall& call, EsExportedValue& result, NameForm form) {
  if (auto refused = DomCheckThis(call, DomKind::Element, result)) return *refused;
  DomAttr* attr = nullptr;
  if (auto refused = AttrArgument(call, attr, result)) return *refused;
  auto& element = static_cast<DomElement&>(*call.This());
  if (!PassesOriginCheck(call, element)) return Refused();
  return element.SetAttrNode(*attr, form == NameForm::NS, result, call.Caller());
}

EsCallResult DomElement::SetAttrNode(DomAttr& attr, bool namespace_form, EsExportedValue& result, DomRuntime* caller) {
  if (attr.GetOwnerElement() == this) {
    result = attr.GetEngineObject();
    return EsCallResult::Value;
  }
  if (attr.GetOwnerElement()) return CallThrowDomException(DomExceptionCode::InuseAttribute, result);
  if (attr.GetEnvironment() != GetEnvironment() || attr.GetOwnerDocument() != GetOwnerDocument())
    return CallThrowDomException(DomExceptionCode::WrongDocument, result);

  const AttrNamespace lookup = !namespace_form || !attr.GetUri() ? AttrNamespace() : attr.GetNamespace();
  DomAttr* old = nullptr;
  if (RanOutOfMemory(GetAttrNode(attr.GetLocalName(), lookup, {.attach_if_present = true}, old)))
    return EsCallResult::NoMemory;
  result = nullptr;
  if (old) {
    if (RanOutOfMemory(SetOrRemoveAttribute(old->GetLocalName(), old->GetNamespace(), std::nullopt, caller)))
      return EsCallResult::NoMemory;
    result = old->GetEngineObject();
  }
  const WideString value = attr.GetValue();
  AttachAttr(attr);
  const AttrNamespace store = attr.GetUri() ? attr.GetNamespace() : AttrNamespace(NamespaceIndex::None);
  if (RanOutOfMemory(SetOrRemoveAttribute(attr.GetLocalName(), store, value, caller))) return EsCallResult::NoMemory;
  return EsCallResult::Value;
}

EsCallResult DomElement::removeAttributeNode(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Element, result)) return *refused;
  DomAttr* attr = nullptr;
  if (auto refused = AttrArgument(call, attr, result)) return *refused;
  auto& element = static_cast<DomElement&>(*call.This());
  if (!PassesOriginCheck(call, element)) return Refused();
  if (attr->GetOwnerElement() != &element) return element.CallThrowDomException(DomExceptionCode::NotFound, result);
  if (element.SetOrRemoveAttribute(attr->GetLocalName(), attr->GetNamespace(), std::nullopt, call.Caller()) ==
      STATUS_NO_MEMORY)
    return EsCallResult::NoMemory;
  result = attr->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomElement::GetElementsByTagName(const DomCall& call, EsExportedValue& result, TagNameQuery query) {
  const bool in_document = query == TagNameQuery::InDocument || query == TagNameQuery::InDocumentNS;
  const bool namespace_form = query == TagNameQuery::InElementNS || query == TagNameQuery::InDocumentNS;
  if (auto refused = DomCheckThis(call, in_document ? DomKind::Document : DomKind::Element, result)) return *refused;
  if (auto refused = DomCheckArguments(call, namespace_form ? "Ss" : "s", result)) return *refused;
  auto& node = static_cast<DomNode&>(*call.This());
  if (!PassesOriginCheck(call, node)) return Refused();

  std::optional<WideView> ns = u"*";
  if (namespace_form) {
    const WideString* uri = AsString(call.Argument(0));
    ns = uri && !uri->empty() ? std::optional<WideView>(*uri) : std::nullopt;
  }
  const WideView name = *AsString(call.Argument(namespace_form ? 1 : 0));
  DomDocument* document = in_document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
  const bool exact_case = document && document->IsXml();
  auto filter =
      std::make_unique<DomTagNameFilter>(nullptr, ns, name.empty() ? std::nullopt : std::optional(name), exact_case,
                                         namespace_form ? TagNameForm::Local : TagNameForm::Qualified);
  DomHTMLCollection* collection = nullptr;
  DomRuntime* runtime = node.GetDomRuntime();
  if (!runtime || IsError(DomHTMLCollection::MakeNodeList(*runtime, &node, in_document, std::move(filter), collection)))
    return EsCallResult::NoMemory;
  result = collection->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomElement::getElementsByClassName(const DomCall& call, EsExportedValue& result) {
  const bool in_document = call.This() && call.This()->Is(DomKind::Document);
  if (auto refused = DomCheckThis(call, in_document ? DomKind::Document : DomKind::Element, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "s", result)) return *refused;
  auto& node = static_cast<DomNode&>(*call.This());
  if (!PassesOriginCheck(call, node)) return Refused();
  std::vector<WideString> names = SplitClassNames(*AsString(call.Argument(0)));
  const bool empty = names.empty();
  DomHTMLCollection* collection = nullptr;
  DomRuntime* runtime = node.GetDomRuntime();
  if (!runtime ||
      IsError(DomHTMLCollection::MakeNodeList(*runtime, empty ? nullptr : &node, false,
                                              std::make_unique<DomClassNameFilter>(std::move(names)), collection)))
    return EsCallResult::NoMemory;
  result = collection->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomElement::contains(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Element, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "o", result)) return *refused;
  DomObject* other = DomObject::FromEngineObject(AsObject(call.Argument(0)));
  if (!other || !other->Is(DomKind::Node))
    return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  result = DomNode::Contains(static_cast<DomNode&>(*call.This()), static_cast<DomNode&>(*other));
  return EsCallResult::Value;
}

}  // namespace torvi
