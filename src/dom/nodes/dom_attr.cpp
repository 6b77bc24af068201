/*
 * An Attr here has two states: detached, it holds its text in value_; attached, it reads and
 * writes through its owner element, so that the tree keeps the only current value. Attach and
 * Detach switch between the two and decide what is carried across. A NamedNodeMap owns a backend
 * and turns script access by name, by index or by method into calls on it. For an element, that
 * backend looks in the tree first and asks the element for an Attr node only when the attribute is
 * there. Running out of memory is reported separately, while an absent attribute is an ordinary
 * null answer.
 */
#include "dom/nodes/dom_attr.h"

#include "document/html_element.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "foundation/strings/ascii.h"
#include "script/heap/es_heap.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {
namespace {

// Lets a document itself serve as the owner in Make: it stands for itself, where any other node is
// asked for its owner document.
DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

// Folds an empty text into an absent one, so that later code need only test whether uri_ or
// prefix_ is set.
std::optional<WideString> NonEmpty(std::optional<WideView> text) {
  return text && !text->empty() ? std::optional<WideString>(*text) : std::nullopt;
}

}  // namespace

// `attr` is written only on success. An owner without a runtime gives STATUS_ERROR before anything
// is allocated, and a failed Bind gives STATUS_NO_MEMORY.
Status DomAttr::Make(DomNode& owner, WideView name, std::optional<WideView> uri, std::optional<WideView> prefix,
                     bool without_namespace, DomAttr*& attr) {
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  DomDocument* document = DocumentOf(owner);
  std::unique_ptr<DomAttr> made(new DomAttr(document));
  made->name_ = name;
  made->uri_ = NonEmpty(uri);
  made->prefix_ = NonEmpty(prefix);
  made->without_namespace_ = without_namespace;
  // A provisional choice for the detached Attr: names compare exactly in an XML document and
  // without regard to case otherwise, also when there is no document. Attach decides again from
  // the element.
  made->exact_name_ = document && document->IsXml();
  auto* bound = DomObject::Bind(std::move(made), *runtime, runtime->GetPrototype(DomPrototype::Attr), "Attr");
  if (!bound) return STATUS_NO_MEMORY;
  attr = bound;
  return STATUS_OK;
}

// Make leaves the value unset, so it is filled in afterwards. GetValue reads the element's current
// text if this Attr is attached; the copy is detached either way.
Status DomAttr::Clone(DomNode& owner, DomAttr*& copy) {
  RETURN_IF_ERROR(Make(owner, name_, uri_, prefix_, without_namespace_, copy));
  copy->value_ = GetValue();
  return STATUS_OK;
}

bool DomAttr::IsA(DomKind kind) const { return kind == kKind || DomNode::IsA(kind); }

WideString DomAttr::GetQualifiedName() const { return prefix_ ? *prefix_ + u":" + name_ : name_; }

AttrNamespace DomAttr::GetNamespace() const {
  if (!uri_) return std::nullopt;
  return DomNamespaceIndex(*uri_, prefix_ ? WideView(*prefix_) : WideView());
}

// With exact_name_ unset, "ID" matches an Attr named "id"; with it set, only "id" does.
bool DomAttr::IsNamed(WideView name) const { return exact_name_ ? name_ == name : EqualsIgnoreCase(name_, name); }

// value_ counts only while there is no owner element or that element has no tree element.
// Otherwise the tree is asked each time, and an attribute missing there reads as empty text.
WideString DomAttr::GetValue() const {
  if (!owner_element_) return value_.value_or(WideString());
  const HtmlElement* element = owner_element_->GetTreeElement();
  if (!element) return value_.value_or(WideString());
  return DomGetAttribute(*element, name_, GetNamespace()).value_or(WideString());
}

// A detached Attr just stores the text and cannot fail. An attached one leaves value_ alone and
// changes the element's attribute, so the status is that of the element's own attribute change.
Status DomAttr::SetValue(WideView text, DomRuntime* caller) {
  if (!owner_element_) {
    value_ = WideString(text);
    return STATUS_OK;
  }
  return owner_element_->SetOrRemoveAttribute(name_, GetNamespace(), text, caller);
}

// Drops the detached value, since GetValue reads the tree from here on. A caller that wants that
// value on the element must have taken it before this call.
void DomAttr::Attach(DomElement& element) {
  owner_element_ = &element;
  value_.reset();
  const HtmlElement* tree_element = element.GetTreeElement();
  // Only an element in the HTML namespace gets names compared without regard to case; an element
  // with no tree element compares exactly.
  exact_name_ = !tree_element || tree_element->ns_index() != NamespaceIndex::Html;
}

// Must run while the attribute is still in the tree, or the value kept is empty. The order inside
// matters too: GetValue and the namespace lookup both need owner_element_, so it is cleared only
// after them.
void DomAttr::Detach() {
  if (!owner_element_) return;
  value_ = GetValue();
  // An Attr without a URI matched any namespace while attached. Once detached it can no longer ask
  // the tree, so it takes URI and prefix from the entry it stood for. Entries whose index is not
  // above NamespaceIndex::Html add nothing.
  if (!uri_) {
    if (const HtmlElement* element = owner_element_->GetTreeElement()) {
      if (const HtmlAttrEntry* entry = element->FindAttr(name_, std::nullopt, element->name_case());
          entry && entry->ns > NamespaceIndex::Html) {
        const XmlNamespaceTable::Entry& ns = XmlNamespaceTable::Get().GetEntry(entry->ns);
        uri_ = NonEmpty(ns.uri);
        prefix_ = NonEmpty(ns.prefix);
      }
    }
  }
  // The owner is cleared before the element is told, so this Attr already counts as detached
  // during DetachAttr, and a nested Detach would return at once.
  DomElement* element = std::exchange(owner_element_, nullptr);
  element->DetachAttr(*this);
}

// owner_element_ is a plain pointer; marking the element keeps it from being collected while a
// script holds only the Attr.
void DomAttr::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  if (owner_element_) heap.Mark(owner_element_->GetEngineObject());
}

EsGetResult DomAttr::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Name:
    case DomAtom::NodeName: return FoundText(value, GetQualifiedName());
    // An Attr made without a namespace still has name_, which `name` reports, but its local name,
    // namespace and prefix all read as null.
    case DomAtom::LocalName: return without_namespace_ ? FoundNull(value) : FoundText(value, name_);
    case DomAtom::NamespaceURI: return without_namespace_ || !uri_ ? FoundNull(value) : FoundText(value, *uri_);
    case DomAtom::Prefix: return without_namespace_ || !prefix_ ? FoundNull(value) : FoundText(value, *prefix_);
    case DomAtom::OwnerElement: return FoundObject(value, owner_element_ ? owner_element_->GetEngineObject() : nullptr);
    case DomAtom::Specified: {
      // A detached Attr, or one whose element has no tree element, always counts as specified;
      // otherwise the tree decides.
      if (!owner_element_ || !owner_element_->GetTreeElement()) return FoundBool(value, true);
      return FoundBool(value, DomHasAttribute(*owner_element_->GetTreeElement(), name_, GetNamespace(), true));
    }
    case DomAtom::Value:
    case DomAtom::NodeValue:
    case DomAtom::TextContent:
    // A null `value` asks only whether the property exists, so the text is not fetched for it.
    case DomAtom::Text: return value ? FoundText(value, GetValue()) : EsGetResult::Found;
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomAttr::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Name:
    case DomAtom::OwnerElement:
    case DomAtom::Specified: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    // A write to `prefix` is accepted and dropped, where one to `name` throws.
    case DomAtom::Prefix: return EsPutResult::Done;
    case DomAtom::Value:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: {
      const WideString* text = AsString(value);
      // Anything but a string is turned back with NeedString before the attribute is touched.
      if (!text) return EsPutResult::NeedString;
      // An attribute whose element has left its document changes nothing.
      return DomOnlyMemory(SetValue(*text, DomCallerOf(access)), DomPassOver::NothingToDo).ok() ? EsPutResult::Done
                                                                                                : EsPutResult::NoMemory;
    }
    // `text` reads as the value, but a write to it is reported as unhandled without being passed
    // to DomNode.
    case DomAtom::Text: return EsPutResult::NotHandled;
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

// NamedNodeMap.

Status DomNamedNodeMap::Make(DomRuntime& runtime, std::unique_ptr<NamedNodeMapBackend> backend, DomNamedNodeMap*& map) {
  std::unique_ptr<DomNamedNodeMap> made(new DomNamedNodeMap(std::move(backend)));
  auto* bound =
      DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(DomPrototype::NamedNodeMap), "NamedNodeMap");
  if (!bound) return STATUS_NO_MEMORY;
  map = bound;
  return STATUS_OK;
}

bool DomNamedNodeMap::IsA(DomKind kind) const { return kind == kKind || DomObject::IsA(kind); }

// The map holds no nodes of its own, so what must stay alive is for the backend to mark.
void DomNamedNodeMap::GCTrace(EsHeap& heap) {
  if (backend_) backend_->Trace(heap);
}

// Attributes are tried before the map's inherited named properties. Only an object counts as
// found: a null answer, or any other outcome except lack of memory, falls through to DomObject.
EsGetResult DomNamedNodeMap::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (backend_) {
    EsExportedValue found;
    const EsCallResult result = backend_->GetNamedItem(std::nullopt, name, found, DomCallerOf(access));
    if (result == EsCallResult::NoMemory) return EsGetResult::NoMemory;
    if (result == EsCallResult::Value && AsObject(found)) return FoundValue(value, found);
  }
  return DomObject::GetName(name, value, access);
}

EsGetResult DomNamedNodeMap::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  if (!backend_ || index >= backend_->Length()) return EsGetResult::NotFound;
  EsExportedValue found;
  const EsCallResult result = backend_->Item(index, found, DomCallerOf(access));
  if (result == EsCallResult::NoMemory) return EsGetResult::NoMemory;
  // An index within the length can still yield no node; it is then reported as absent and not as a
  // null property.
  if (!AsObject(found)) return EsGetResult::NotFound;
  return FoundValue(value, found);
}

// Lists the indexes that GetIndex accepts: three attributes give 0, 1 and 2, and a map without a
// backend gives none.
std::vector<uint32_t> DomNamedNodeMap::GetIndexes(EsHostRuntime&) {
  std::vector<uint32_t> indexes(backend_ ? backend_->Length() : 0);
  for (uint32_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  return indexes;
}

EsGetResult DomNamedNodeMap::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, backend_ ? static_cast<double>(backend_->Length()) : 0);
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomNamedNodeMap::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  return DomObject::PutByAtom(atom, value, access);
}

namespace {

/// What a backend answered, as the method's result.
DomResult<EsExportedValue> Answered(EsCallResult answer, EsExportedValue& result) {
  // The answer is checked while `result` is intact, because DomFromAnswer is given it as well;
  // only a success moves it out.
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, result));
  return std::move(result);
}

/// The NS forms take a null namespace as the empty one.
std::optional<WideView> NamespaceOf(std::optional<WideView> uri) { return uri.value_or(WideView()); }

}  // namespace

// DOM Level 3 Core §1.4, NamedNodeMap.

DomResult<EsExportedValue> DomNamedNodeMap::getNamedItem(const DomCall& call, WideView name) {
  EsExportedValue result = nullptr;
  if (!backend_) return result;
  return Answered(backend_->GetNamedItem(std::nullopt, name, result, call.Caller()), result);
}

DomResult<EsExportedValue> DomNamedNodeMap::removeNamedItem(const DomCall& call, WideView name) {
  EsExportedValue result = nullptr;
  if (!backend_) return result;
  return Answered(backend_->RemoveNamedItem(std::nullopt, name, result, call.Caller()), result);
}

DomResult<EsExportedValue> DomNamedNodeMap::getNamedItemNS(const DomCall& call, std::optional<WideView> uri,
                                                           WideView name) {
  EsExportedValue result = nullptr;
  if (!backend_) return result;
  // A null `uri` arrives at the backend as empty text, which means a particular namespace lookup;
  // getNamedItem passes no text at all, which matches any namespace.
  return Answered(backend_->GetNamedItem(NamespaceOf(uri), name, result, call.Caller()), result);
}

DomResult<EsExportedValue> DomNamedNodeMap::removeNamedItemNS(const DomCall& call, std::optional<WideView> uri,
                                                              WideView name) {
  EsExportedValue result = nullptr;
  if (!backend_) return result;
  return Answered(backend_->RemoveNamedItem(NamespaceOf(uri), name, result, call.Caller()), result);
}

DomResult<EsExportedValue> DomNamedNodeMap::setNamedItem(const DomCall& call, DomNode& node) {
  EsExportedValue result = nullptr;
  if (!backend_) return result;
  return Answered(backend_->SetNamedItem(node, false, result, call.Caller()), result);
}

DomResult<EsExportedValue> DomNamedNodeMap::setNamedItemNS(const DomCall& call, DomNode& node) {
  EsExportedValue result = nullptr;
  if (!backend_) return result;
  return Answered(backend_->SetNamedItem(node, true, result, call.Caller()), result);
}

DomResult<EsExportedValue> DomNamedNodeMap::item(const DomCall& call, double index) {
  EsExportedValue result = nullptr;
  // The range is tested on the double, before truncation: with two attributes, 1.9 gives item 1,
  // while 2 and -0.5 give null.
  if (!backend_ || index < 0 || index >= static_cast<double>(backend_->Length())) return result;
  return Answered(backend_->Item(static_cast<size_t>(index), result, call.Caller()), result);
}

// The attributes of an element.

void ElementAttributesBackend::Trace(EsHeap& heap) { heap.Mark(element_.GetEngineObject()); }

size_t ElementAttributesBackend::Length() {
  const HtmlElement* element = element_.GetTreeElement();
  return element ? DomAttributeCount(*element) : 0;
}

// `result` starts as null, so each early return with Value means "no such item" and not a failure.
EsCallResult ElementAttributesBackend::Item(size_t index, EsExportedValue& result, DomRuntime*) {
  result = nullptr;
  const HtmlElement* element = element_.GetTreeElement();
  if (!element) return EsCallResult::Value;
  const HtmlAttrEntry* found = DomAttributeAt(*element, index);
  if (!found) return EsCallResult::Value;
  const HtmlAttrEntry& entry = *found;
  const AttrNamespace ns = entry.ns == NamespaceIndex::None ? AttrNamespace() : AttrNamespace(entry.ns);
  DomAttr* attr = nullptr;
  // Only lack of memory is passed on; after any other failure `attr` decides, and if it is still
  // null the answer is null.
  if (RanOutOfMemory(element_.GetAttrNode(WideString(entry.Name()), ns, {.attach_if_present = true}, attr)))
    return EsCallResult::NoMemory;
  if (attr) result = attr->GetEngineObject();
  return EsCallResult::Value;
}

namespace {

/// Any namespace without one; an empty text is no namespace.
AttrNamespace MapNamespace(std::optional<WideView> ns) {
  if (!ns) return std::nullopt;
  return DomNamespaceIndex(*ns);
}

}  // namespace

EsCallResult ElementAttributesBackend::GetNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                                                    DomRuntime*) {
  result = nullptr;
  const HtmlElement* element = element_.GetTreeElement();
  const AttrNamespace index = MapNamespace(ns);
  // Testing the tree first means that asking for an absent name never makes an Attr node.
  if (!element || !DomHasAttribute(*element, name, index)) return EsCallResult::Value;
  DomAttr* attr = nullptr;
  if (RanOutOfMemory(element_.GetAttrNode(name, index, {.attach_if_present = true}, attr)))
    return EsCallResult::NoMemory;
  if (attr) result = attr->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult ElementAttributesBackend::RemoveNamedItem(std::optional<WideView> ns, WideView name,
                                                       EsExportedValue& result, DomRuntime* caller) {
  // The Attr is fetched before the removal because it is the return value, and afterwards the tree
  // would no longer have the attribute to find. An absent attribute ends here with null and
  // removes nothing.
  const EsCallResult found = GetNamedItem(ns, name, result, caller);
  if (found != EsCallResult::Value || !AsObject(result)) return found;
  // No text means removal; an empty text would be a value to set.
  if (RanOutOfMemory(element_.SetOrRemoveAttribute(name, MapNamespace(ns), std::nullopt, caller)))
    return EsCallResult::NoMemory;
  return EsCallResult::Value;
}

EsCallResult ElementAttributesBackend::SetNamedItem(DomNode& node, bool namespace_form, EsExportedValue& result,
                                                    DomRuntime* caller) {
  // This check is what makes the cast to DomAttr below valid.
  if (node.GetNodeType() != DomNodeType::Attribute)
    return element_.CallThrowDomException(DomExceptionCode::NotFound, result);
  DomResult<DomAttr*> old = element_.SetAttrNode(static_cast<DomAttr&>(node), namespace_form, caller);
  if (!old.ok()) return old.failure().AnswerFor(element_, result);
  // The answer is the Attr that was replaced, or null when there was none.
  result = old.value() ? EsExportedValue(old.value()->GetEngineObject()) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

}  // namespace torvi
