/*
 * Gives scripts the objects for a DOCTYPE, its entities and its notations, and the maps that list
 * these declarations. A DocumentType takes its names and identifiers from a tree element when it
 * is made and answers reads from what it kept. Reading its entities or notations makes a map once
 * and keeps it in a private slot; the map in turn makes a node for a declaration when it is first
 * asked for, and remembers it by name. Entity and Notation nodes and the maps all lean on the
 * DocumentType, so their Trace methods mark it.
 */
#include "dom/nodes/dom_document_type.h"

#include <algorithm>
#include <array>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/ls/ls_tree_builder.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"
#include "xml/xml_document_info.h"

namespace torvi {
namespace {

/// The private slots of a DocumentType.

/// The entities that every DTD has without declaring them.
bool IsPredefinedEntity(WideView name) {
  // The match is exact, so "LT" is not predefined. Listing and lookup by name both use this test,
  // which keeps them in agreement.
  static constexpr std::array<WideView, 5> kPredefined = {u"lt", u"gt", u"amp", u"apos", u"quot"};
  return std::ranges::find(kPredefined, name) != kPredefined.end();
}

// Keeps an absent identifier apart from an empty one: no value reads as null, an empty value as an
// empty string.
EsGetResult TextOrNull(EsExportedValue* value, const std::optional<WideString>& text) {
  return text ? FoundText(value, *text) : FoundNull(value);
}

// The result points at the declarations instead of copying them, so it is good only while the DTD
// stays unchanged. A DTD that declares lt, copy and logo gives two entries, copy at index 0 and
// logo at index 1.
std::vector<const XmlEntityDecl*> ListedEntities(const XmlDtd& dtd) {
  std::vector<const XmlEntityDecl*> entities;
  for (const XmlEntityDecl& decl : dtd.general_entities.All())
    if (!IsPredefinedEntity(decl.name)) entities.push_back(&decl);
  return entities;
}

}  // namespace

// DocumentType.

Status DomDocumentType::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  // The element's own DOCTYPE info wins; without it, an HTML document's profile supplies the three
  // texts. If neither applies, they stay as the constructor left them.
  std::unique_ptr<DomDocumentType> made(new DomDocumentType(owner));
  if (const XmlDocumentInfo* info = element.GetDoctypeInfo()) {
    // The whole record is kept, not only the three texts, because GetDtd and the internal subset
    // are read from it later.
    made->info_ = std::make_unique<XmlDocumentInfo>(*info);
    made->name_ = info->doctype_name;
    made->public_id_ = info->external_id.public_id.value_or(WideString());
    made->system_id_ = info->external_id.system_id.value_or(WideString());
  } else if (LogicalDocument* document = element.GetRootDocument(); document && !document->IsXml()) {
    // This path leaves info_ unset, so GetDtd returns null and both maps have length 0.
    const HtmlDoctype& doctype = document->profile().doctype();
    made->name_ = doctype.name;
    made->public_id_ = doctype.public_id;
    made->system_id_ = doctype.system_id;
  }
  // `made` is empty after this call, so only `bound` may be used. The element is attached after
  // the null check, so a failed bind leaves both it and `node` as they were.
  auto* bound = DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(DomPrototype::Node), "DocumentType");
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

// Works by way of a tree element: the arguments become an XmlDocumentInfo, an element is built
// from it, and the environment supplies that element's node object. The maker must have an
// environment, else `node` is left alone and an error comes back.
Status DomDocumentType::MakeNew(DomObject& maker, WideView name, WideView public_id, WideView system_id,
                                DomDocumentType*& node) {
  DomEnvironment* environment = maker.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  XmlDocumentInfo info;
  info.has_doctype = true;
  info.doctype_name = name;
  info.external_id.public_id = WideString(public_id);
  info.external_id.system_id = WideString(system_id);
  std::unique_ptr<HtmlElement> element = DomCreateDoctype({}, info);
  DomNode* made = nullptr;
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, nullptr, made));
  // The element is let go only once its node object exists; on the early return above, the
  // unique_ptr still frees it.
  static_cast<void>(element.release());
  made->SetKeepAlive();
  // The new node starts out belonging to no document.
  made->SetOwnerDocument(nullptr);
  node = static_cast<DomDocumentType*>(made);
  return STATUS_OK;
}

DomDocumentType::~DomDocumentType() = default;

bool DomDocumentType::IsA(DomKind kind) const { return kind == DomKind::DocumentType || DomNode::IsA(kind); }

// Null both without info and for info without a DTD. The maps take null to mean that nothing is
// declared.
XmlDtd* DomDocumentType::GetDtd() const { return info_ ? info_->dtd.get() : nullptr; }

EsGetResult DomDocumentType::GetMap(bool entities, EsExportedValue* value) {
  // A null `value` only asks whether the property exists, so no map is made for it. PutByAtom
  // depends on this.
  if (!value) return EsGetResult::Found;
  const DomPrivateSlot slot = entities ? DomPrivateSlot::Entities : DomPrivateSlot::Notations;
  // Repeated reads give the same map object, and with it the nodes that the map has already made.
  if (std::optional<EsExportedValue> kept = GetPrivate(slot)) return FoundValue(value, *kept);
  DomRuntime* runtime = GetDomRuntime();
  DomNamedNodeMap* map = nullptr;
  std::unique_ptr<NamedNodeMapBackend> backend;
  if (entities)
    backend = std::make_unique<DoctypeEntitiesBackend>(*this);
  else
    backend = std::make_unique<DoctypeNotationsBackend>(*this);
  if (!runtime || IsError(DomNamedNodeMap::Make(*runtime, std::move(backend), map))) return EsGetResult::NoMemory;
  // The read succeeds even if the map cannot be stored; the next read then makes another one.
  IgnoreStatus(StorePrivate(slot, *map->GetEngineObject()));
  return FoundObject(value, map->GetEngineObject());
}

EsGetResult DomDocumentType::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Name:
    case DomAtom::NodeName: return FoundText(value, name_);
    case DomAtom::PublicId: return FoundText(value, public_id_);
    case DomAtom::SystemId: return FoundText(value, system_id_);
    case DomAtom::InternalSubset:
      // A missing internal subset reads as an empty string, not null.
      return FoundText(value, info_ && info_->internal_subset ? WideView(*info_->internal_subset) : WideView());
    case DomAtom::Entities: return GetMap(true, value);
    case DomAtom::Notations: return GetMap(false, value);
    case DomAtom::TextContent: return FoundNull(value);
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

// Asks the getter with a null value, so properties that the base class answers are covered too.
// Other names are left to the caller as not handled.
EsPutResult DomDocumentType::PutByAtom(DomAtom atom, EsExportedValue&, const EsHostAccess& access) {
  // What the object answers cannot be changed, and trying is no error.
  if (GetByAtom(atom, nullptr, access) == EsGetResult::Found) return EsPutResult::Done;
  return EsPutResult::NotHandled;
}

// Entity.

DomEntity::DomEntity(DomDocumentType& doctype, const XmlEntityDecl& decl)
    : DomNode(DomNodeType::Entity, doctype.GetOwnerDocument()),
      doctype_(doctype),
      dtd_(doctype.GetDtd()),
      decl_(decl) {}

Status DomEntity::Make(DomDocumentType& doctype, const XmlEntityDecl& decl, DomEntity*& entity) {
  DomRuntime* runtime = doctype.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  std::unique_ptr<DomEntity> made(new DomEntity(doctype, decl));
  // This element holds the entity's parsed children. The entity owns it through a plain pointer
  // from here on, and the destructor frees it, also when the bind below fails.
  made->root_element_ = CreateEmptyElement().release();
  made->root_element_->set_dom_node(made.get());
  auto* bound = DomObject::Bind(std::move(made), *runtime, runtime->GetPrototype(DomPrototype::Node), "Entity");
  if (!bound) return STATUS_NO_MEMORY;
  entity = bound;
  // External entities and those with empty text get no children. The outcome of the parse is not
  // reported, so Make succeeds even when the text does not parse.
  if (decl.kind == XmlEntityDecl::Kind::Internal && !decl.replacement_text.empty()) entity->ParseContent();
  return STATUS_OK;
}

void DomEntity::ParseContent() {
  // The replacement text is markup of its own, read as a fragment; a text that does not parse leaves no children.
  DomEnvironment* environment = GetEnvironment();
  LogicalDocument* logical = environment ? environment->GetLogicalDocument() : nullptr;
  if (!logical || !root_element_) return;
  // The flag must be lowered before the failure check below, or a failed parse would leave it set.
  parse_running_ = true;
  LSParsedText parsed = LSParseText(*logical, decl_.replacement_text,
                                    GetOwnerDocument() ? GetOwnerDocument()->GetUrl() : Url(), true, {});
  parse_running_ = false;
  if (parsed.failed || !parsed.fragment) return;
  // Each pass takes the current first child, so children a, b, c are appended in that order and
  // the loop ends when the fragment is empty. A child is unlinked before a unique_ptr takes it, so
  // that it has one owner at a time.
  while (HtmlElement* child = parsed.fragment->first_child()) {
    child->Unlink();
    root_element_->AppendChild(std::unique_ptr<HtmlElement>(child));
  }
}

DomEntity::~DomEntity() {
  if (root_element_) {
    // The link back is cleared first, so that freeing the tree cannot reach the dying entity
    // through its root element.
    root_element_->set_dom_node(nullptr);
    FreeDetachedTree(*root_element_);
  }
}

// Once the root element is gone by another route, the pointer must be dropped, or the destructor
// would free it a second time.
void DomEntity::ForgetElement(HtmlElement& element) {
  DomNode::ForgetElement(element);
  if (&element == root_element_) root_element_ = nullptr;
}

bool DomEntity::IsA(DomKind kind) const { return kind == kKind || DomNode::IsA(kind); }

void DomEntity::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  // A script may hold only the entity, so the entity has to keep its DocumentType alive.
  heap.Mark(doctype_.GetEngineObject());
}

EsGetResult DomEntity::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // An internal entity answers null for all three properties below. An external one without a
  // public identifier answers an empty string, whereas a notation answers null there.
  const bool internal = decl_.kind == XmlEntityDecl::Kind::Internal;
  switch (atom) {
    case DomAtom::NodeName: return FoundText(value, decl_.name);
    case DomAtom::PublicId:
      return internal ? FoundNull(value) : FoundText(value, decl_.external_id.public_id.value_or(WideString()));
    case DomAtom::SystemId:
      return internal ? FoundNull(value) : FoundText(value, decl_.external_id.system_id.value_or(WideString()));
    case DomAtom::NotationName: return internal ? FoundNull(value) : FoundText(value, decl_.notation);
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

// Assigning to these three throws, whereas a DocumentType quietly ignores assignment to what it
// answers.
EsPutResult DomEntity::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::PublicId:
    case DomAtom::SystemId:
    case DomAtom::NotationName: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

// Notation.

DomNotation::DomNotation(DomDocumentType& doctype, const XmlNotationDecl& decl)
    : DomNode(DomNodeType::Notation, doctype.GetOwnerDocument()),
      doctype_(doctype),
      dtd_(doctype.GetDtd()),
      decl_(decl) {}

// A notation has no content to parse, so it gets no root element and needs no cleanup of its own.
// `notation` is written only on success.
Status DomNotation::Make(DomDocumentType& doctype, const XmlNotationDecl& decl, DomNotation*& notation) {
  DomRuntime* runtime = doctype.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  std::unique_ptr<DomNotation> made(new DomNotation(doctype, decl));
  auto* bound = DomObject::Bind(std::move(made), *runtime, runtime->GetPrototype(DomPrototype::Node), "Notation");
  if (!bound) return STATUS_NO_MEMORY;
  notation = bound;
  return STATUS_OK;
}

bool DomNotation::IsA(DomKind kind) const { return kind == kKind || DomNode::IsA(kind); }

void DomNotation::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  heap.Mark(doctype_.GetEngineObject());
}

EsGetResult DomNotation::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::NodeName: return FoundText(value, decl_.name);
    case DomAtom::PublicId: return TextOrNull(value, decl_.external_id.public_id);
    case DomAtom::SystemId: return TextOrNull(value, decl_.external_id.system_id);
    case DomAtom::TextContent: return FoundNull(value);
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomNotation::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::PublicId:
    case DomAtom::SystemId: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    // Assignment is accepted without effect, and the property goes on reading as null.
    case DomAtom::TextContent: return EsPutResult::Done;
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

// The maps of declarations.

void DoctypeDeclarationsBackend::Trace(EsHeap& heap) {
  // Without these marks the heap could collect a node that made_ would still hand out.
  heap.Mark(doctype_.GetEngineObject());
  for (const auto& [name, node] : made_) heap.Mark(node->GetEngineObject());
}

// Counts with the same filter that Item uses, so the indexes from 0 to Length() - 1 are the ones
// that find a node.
size_t DoctypeDeclarationsBackend::Length() {
  const XmlDtd* dtd = doctype_.GetDtd();
  if (!dtd) return 0;
  return entities_ ? ListedEntities(*dtd).size() : dtd->notations.All().size();
}

// A name that is not declared is no error: the call returns Value with a null result. NoMemory is
// returned when a node cannot be made.
EsCallResult DoctypeDeclarationsBackend::NodeFor(WideView name, EsExportedValue& result) {
  result = nullptr;
  if (auto found = made_.find(WideString(name)); found != made_.end()) {
    result = found->second->GetEngineObject();
    return EsCallResult::Value;
  }
  const XmlDtd* dtd = doctype_.GetDtd();
  if (!dtd) return EsCallResult::Value;
  DomNode* node = nullptr;
  if (entities_) {
    const XmlEntityDecl* decl = dtd->FindEntity(false, name);
    // A DTD may declare lt itself, yet it stays hidden here just as it is in the list.
    if (!decl || IsPredefinedEntity(name)) return EsCallResult::Value;
    DomEntity* entity = nullptr;
    if (IsError(DomEntity::Make(doctype_, *decl, entity))) return EsCallResult::NoMemory;
    node = entity;
  } else {
    const XmlNotationDecl* decl = dtd->notations.Find(name);
    if (!decl) return EsCallResult::Value;
    DomNotation* notation = nullptr;
    if (IsError(DomNotation::Make(doctype_, *decl, notation))) return EsCallResult::NoMemory;
    node = notation;
  }
  // Recorded only after the node was made, so a failure leaves no entry and a later call tries
  // again.
  made_.emplace(WideString(name), node);
  result = node->GetEngineObject();
  return EsCallResult::Value;
}

// Turns the index into a name and goes through NodeFor, so access by index and by name give the
// same object. With amp, copy and logo declared, index 0 gives copy, 1 gives logo and 2 gives
// null.
EsCallResult DoctypeDeclarationsBackend::Item(size_t index, EsExportedValue& result, DomRuntime*) {
  result = nullptr;
  const XmlDtd* dtd = doctype_.GetDtd();
  if (!dtd) return EsCallResult::Value;
  if (entities_) {
    const std::vector<const XmlEntityDecl*> entities = ListedEntities(*dtd);
    return index < entities.size() ? NodeFor(entities[index]->name, result) : EsCallResult::Value;
  }
  const auto& notations = dtd->notations.All();
  return index < notations.size() ? NodeFor(notations[index].name, result) : EsCallResult::Value;
}

EsCallResult DoctypeDeclarationsBackend::GetNamedItem(std::optional<WideView> ns, WideView name,
                                                      EsExportedValue& result, DomRuntime*) {
  result = nullptr;
  // The declarations are matched by plain name, so a lookup with a namespace, even an empty one,
  // finds nothing.
  if (ns) return EsCallResult::Value;
  return NodeFor(name, result);
}

// The map is read-only: this throws whether or not the name is declared, and SetNamedItem throws
// without looking at the node.
EsCallResult DoctypeDeclarationsBackend::RemoveNamedItem(std::optional<WideView>, WideView, EsExportedValue& result,
                                                         DomRuntime*) {
  return doctype_.CallThrowDomException(DomExceptionCode::NoModificationAllowed, result);
}

EsCallResult DoctypeDeclarationsBackend::SetNamedItem(DomNode&, bool, EsExportedValue& result, DomRuntime*) {
  return doctype_.CallThrowDomException(DomExceptionCode::NoModificationAllowed, result);
}

}  // namespace torvi
