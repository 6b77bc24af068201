/*
 * Gives scripts live views of the tree, read by index, by name or by a call. The state held is a
 * root node, a filter inside a walker, some flags and the caches of the last walk; GetScope turns
 * these into a search range before each walk and drops the caches when the tree has changed.
 * Lookups by script end in Item or NamedItem, and an element found becomes a script object through
 * the root node. Objects are made by Bind, which hands ownership to the engine, and need SetRoot
 * before they find anything. The options collection adds to this by passing writes and selection
 * on to its SELECT.
 */
#include "dom/nodes/dom_html_collection.h"

#include <charconv>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/html/options_edit_state.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

/// "0", or one to ten digits without a leading zero whose value prints back the same.
std::optional<uint32_t> CanonicalIndex(WideView text) {
  // At most ten digits keeps the sum below far inside 64 bits, so the range check after the loop
  // sees the true value. "10" is an index, while "010" and "" are not and are looked up as names.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == u'0')) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  // 4294967294 is the largest array index of the script language; "4294967295" is therefore an
  // ordinary name.
  if (value > 0xFFFFFFFEu) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

DomHTMLCollection::DomHTMLCollection(std::unique_ptr<DomCollectionFilter> filter, std::string_view class_name)
    : walker_(std::move(filter)), class_name_(class_name) {}

DomHTMLCollection::~DomHTMLCollection() = default;

// The class name also picks the prototype: kNodeList gets the NodeList one, and other names, such
// as kTagsArray, get that of HtmlCollection. The result has no root yet, so the caller must follow
// with SetRoot.
Status DomHTMLCollection::Create(DomRuntime& runtime, std::string_view class_name,
                                 std::unique_ptr<DomCollectionFilter> filter, DomHTMLCollection*& collection) {
  return Bind(std::unique_ptr<DomHTMLCollection>(new DomHTMLCollection(std::move(filter), class_name)), runtime,
              class_name == kNodeList ? DomPrototype::NodeList : DomPrototype::HtmlCollection, collection);
}

// A collection is a function of one text as well, as document.all("name") calls it, with the collection's
// prototype and class: the engine makes it a native function and the prototype is set on it afterwards.
Status DomHTMLCollection::Bind(std::unique_ptr<DomHTMLCollection> made, DomRuntime& runtime, DomPrototype prototype,
                               DomHTMLCollection*& collection) {
  // Fetched before the engine object is made, so that a missing prototype ends the call while
  // `made` still owns the collection and frees it on return.
  EsObject* prototype_object = runtime.GetPrototype(prototype);
  if (!prototype_object) return STATUS_NO_MEMORY;
  // The raw pointer is taken first because `made` is empty once it has been moved into the native
  // function, and the host is still needed for its class name, for Register and for the result.
  DomHTMLCollection* host = made.get();
  const std::string_view signature = prototype == DomPrototype::HtmlOptionsCollection ? "s" : "s-";
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    EsObject& object =
        runtime.GetEngineRuntime().CreateNativeFunction(std::move(made), runtime, signature, host->class_name_);
    object.SetPrototype(prototype_object);
  }));
  // The result is set only after registration succeeds, so on a failure the caller's pointer keeps
  // its former value.
  RETURN_IF_ERROR(runtime.Register(*host));
  collection = host;
  return STATUS_OK;
}

// The collection is kept in the owner's private slot, so repeated reads of one property give the
// same script object. When one is found there, `root` and `kind` are not looked at; a slot must
// therefore be used with one kind and one root only.
Status DomHTMLCollection::Make(DomObject& owner, DomPrivateSlot slot, DomNode* root, CollectionKind kind,
                               DomHTMLCollection*& collection) {
  if (EsObject* kept = owner.GetPrivateObject(slot)) {
    DomObject* object = DomObject::FromEngineObject(kept);
    if (object && object->Is(DomKind::HtmlCollection)) {
      collection = static_cast<DomHTMLCollection*>(object);
      return STATUS_OK;
    }
  }
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  const std::string_view class_name = kind == CollectionKind::ChildNodes ? kNodeList : kHtmlCollection;
  RETURN_IF_ERROR(Create(*runtime, class_name, std::make_unique<DomTypeFilter>(kind), collection));
  // For a document the start element can itself be a member, for instance in a list of everything
  // in the document. Child nodes lie below their parent by definition, so the start is left out
  // for them.
  collection->SetRoot(root, owner.IsA(DomKind::Document) && kind != CollectionKind::ChildNodes);
  // Without this flag ReadNamed gives the first element of a name even when several share it,
  // which is how the images collection behaves.
  if (kind != CollectionKind::Images) collection->SetFlag(CollectionFlag::SubCollections);
  // The object found at the top of this method on the next call.
  owner.PutPrivate(slot, EsExportedValue(collection->GetEngineObject()));
  return STATUS_OK;
}

// Unlike Make, this keeps nothing in an owner, so each call gives a new object.
Status DomHTMLCollection::MakeNodeList(DomRuntime& runtime, DomNode* root, bool include_root,
                                       std::unique_ptr<DomCollectionFilter> filter, DomHTMLCollection*& collection) {
  RETURN_IF_ERROR(Create(runtime, kNodeList, std::move(filter), collection));
  collection->SetRoot(root, include_root);
  return STATUS_OK;
}

bool DomHTMLCollection::IsA(DomKind kind) const { return kind == DomKind::HtmlCollection || DomObject::IsA(kind); }

// The walker's caches describe the old root and would give its elements for the new one, so they
// go with it.
void DomHTMLCollection::SetRoot(DomNode* root, bool include_root) {
  root_ = root;
  SetFlag(CollectionFlag::IncludeRoot, include_root);
  walker_.ResetCaches();
}

void DomHTMLCollection::SetFlag(CollectionFlag flag, bool on) {
  if (on)
    flags_ |= static_cast<uint8_t>(flag);
  else
    flags_ &= static_cast<uint8_t>(~static_cast<uint8_t>(flag));
}

bool DomHTMLCollection::HasTrustedTree() const {
  const DomEnvironment* environment = GetEnvironment();
  return environment && environment->GetDocumentParts();
}

// Works out where a walk starts and, as a side effect, clears the walker's caches when they are
// out of date. Length, Item and NamedItem must pass through here before they use the walker.
// Without a root the scope stays empty.
CollectionScope DomHTMLCollection::GetScope() {
  CollectionScope scope;
  if (!root_) return scope;
  DomEnvironment* environment = GetEnvironment();
  if (!HasTrustedTree()) {
    // A runtime without its document has no tree to trust.
    walker_.ResetCaches();
  }
  scope.start = root_->GetChildContainer();
  scope.include_start = HasFlag(CollectionFlag::IncludeRoot);
  scope.document = root_->GetLogicalDocument();
  scope.document_parts = environment ? environment->GetDocumentParts() : nullptr;
  // Controls can belong to a form without lying below it, so for a form in the document the walk
  // covers the whole document, with `form` telling the filter whose controls are wanted. A form
  // outside the document can only be searched below itself.
  if (HasFlag(CollectionFlag::FormAssociated) && scope.start) {
    HtmlElement* form = scope.start;
    scope.form = form;
    scope.start = scope.document && scope.document->Contains(*form) ? scope.document->root() : form;
    scope.include_start = false;
  }
  scope.in_document = scope.document && scope.start && scope.document->Contains(*scope.start);
  if (environment && scope.start) {
    const bool in_document = scope.start->document_root() != nullptr;
    const uint64_t version = environment->GetEvents().GetTreeVersion(in_document);
    // The environment counts versions separately for nodes in and out of the document, and the two
    // counts may happen to be equal. The flag is compared as well, so that a root moved out at
    // version 7 of one count does not pass for version 7 of the other.
    if (in_document != cached_in_document_ || version != cached_tree_version_) walker_.ResetCaches();
    cached_in_document_ = in_document;
    cached_tree_version_ = version;
  }
  return scope;
}

// The scope is made anew for each call, which keeps the collection live: a script that removes an
// element sees the shorter length on its next read.
size_t DomHTMLCollection::Length() { return walker_.Length(GetScope()); }
HtmlElement* DomHTMLCollection::Item(size_t index) { return walker_.Item(GetScope(), index); }

HtmlElement* DomHTMLCollection::NamedItem(WideView name, bool* several) {
  // A name that found nothing finds nothing until the tree changes, which the scope tells.
  const CollectionScope scope = GetScope();
  // GetScope has to come before this test, since it is the step that forgets old misses after a
  // tree change. In the other order, an element added under a name that was missed earlier could
  // stay hidden. `several` is set here because the walker is not asked.
  if (walker_.IsRecentMiss(name)) {
    if (several) *several = false;
    return nullptr;
  }
  return walker_.NamedItem(scope, name, HasFlag(CollectionFlag::MatchName), HasFlag(CollectionFlag::MatchId), several);
}

// The sub-collections are held by plain map entries that the collector does not see. Without these
// marks one could be collected while ReadNamed still finds it under its name.
void DomHTMLCollection::GCTrace(EsHeap& heap) {
  if (root_) heap.Mark(root_->GetEngineObject());
  for (const auto& [name, collection] : sub_collections_) heap.Mark(collection->GetEngineObject());
}

bool DomHTMLCollection::CallerMayRead(DomRuntime* caller) const { return CheckRuntimeAccess(*this, caller); }

namespace {

// The root makes or finds the node of the element, so an element can be turned into a script
// object only while the collection has a root.
Status ObjectOf(DomNode* root, HtmlElement& element, EsExportedValue& value) {
  DomNode* node = nullptr;
  if (!root) return STATUS_ERROR;
  RETURN_IF_ERROR(root->NodeForElement(element, node));
  value = node->GetEngineObject();
  return STATUS_OK;
}

/// The object of an element that the collection found.
EsGetResult FoundElement(DomNode* root, HtmlElement& element, EsExportedValue& value) {
  return DomOnlyMemory(ObjectOf(root, element, value), DomPassOver::NothingToDo).ok() ? EsGetResult::Found
                                                                                      : EsGetResult::NoMemory;
}

}  // namespace

// A missing member is NotFound for every caller; the access check matters only once there is an
// element. A null `value` asks just whether the index exists and makes no script object.
EsGetResult DomHTMLCollection::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = Item(index);
  if (!element) return EsGetResult::NotFound;
  if (!CallerMayRead(DomCallerOf(access))) return EsGetResult::SecurityError;
  if (!value) return EsGetResult::Found;
  return FoundElement(root_, *element, *value);
}

// One match gives the element. Several give a sub-collection when the flag allows it, otherwise
// the first. With two elements named "size", reading "size" gives a collection of both; once one
// is removed, the same read gives the remaining element. Access is judged on a match only, so a
// name without one is NotFound.
EsGetResult DomHTMLCollection::ReadNamed(WideView name, EsExportedValue* value, DomRuntime* caller) {
  const bool allowed = CallerMayRead(caller);
  if (HasFlag(CollectionFlag::SubCollections)) {
    bool several = false;
    HtmlElement* first = NamedItem(name, &several);
    if (!first) return EsGetResult::NotFound;
    if (!allowed) return EsGetResult::SecurityError;
    if (!value) return EsGetResult::Found;
    if (!several) return FoundElement(root_, *first, *value);
    const WideString key(name);
    // The kept object is given again so that two reads of a name compare equal in script. It needs
    // no refresh, as it walks the tree for itself.
    if (auto kept = sub_collections_.find(key); kept != sub_collections_.end())
      return FoundObject(value, kept->second->GetEngineObject());
    DomRuntime* runtime = GetDomRuntime();
    DomHTMLCollection* named = nullptr;
    if (!runtime ||
        IsError(Create(*runtime, class_name_,
                       std::make_unique<DomNameFilter>(&walker_.filter(), name, NameMatch{.name = true, .id = true}),
                       named)))
      return EsGetResult::NoMemory;
    // The sub-collection must walk the same range as this one, so it takes the root and the flags
    // that shape the scope. Without FormAssociated, for example, it would miss controls that lie
    // outside their form.
    named->SetRoot(root_, HasFlag(CollectionFlag::IncludeRoot));
    for (const CollectionFlag flag : {CollectionFlag::SubCollections, CollectionFlag::MatchName,
                                      CollectionFlag::MatchId, CollectionFlag::FormAssociated})
      named->SetFlag(flag, HasFlag(flag));
    // Entered only when fully set up, so a failed creation leaves no entry and the next read tries
    // again.
    sub_collections_.emplace(key, named);
    return FoundObject(value, named->GetEngineObject());
  }
  HtmlElement* first = NamedItem(name);
  if (!first) return EsGetResult::NotFound;
  if (!allowed) return EsGetResult::SecurityError;
  if (!value) return EsGetResult::Found;
  return FoundElement(root_, *first, *value);
}

// Looks along the prototype chain only, not at the collection object itself. A read without a name
// atom counts as not inherited.
bool DomHTMLCollection::InheritsName(const EsHostAccess& access) const {
  if (!access.name_atom) return false;
  for (EsObject* holder = GetEngineObject()->Prototype(); holder; holder = holder->Prototype()) {
    // A prototype with a host is made ready first, because its properties may not have been
    // entered yet and FindOwn would miss them.
    if (holder->HasHost()) holder->GetHostObject()->EnsureInitialized();
    if (holder->FindOwn(access.name_atom)) return true;
  }
  return false;
}

// The collection's own properties and its prototypes' come before a member of the same name, so that an element
// named "length" or "item" leaves every loop over the collection working.
EsGetResult DomHTMLCollection::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  const DomAtom atom = DomAtomFromName(name);
  // The null value makes this a mere test of existence. Any answer but NotFound, a security error
  // included, means that the name is the collection's own, and the base class then does the real
  // read.
  if (atom != DomAtom::None && GetByAtom(atom, nullptr, access) != EsGetResult::NotFound)
    return DomObject::GetName(name, value, access);
  // NotFound leaves the name to the prototype that has it. For an element with the id "item", the
  // method is what a script reads, and the element stays reachable through item("item").
  if (InheritsName(access)) return EsGetResult::NotFound;
  const EsGetResult named = ReadNamed(name, value, DomCallerOf(access));
  if (named != EsGetResult::NotFound) return named;
  if (DomAtomFromName(name) == DomAtom::None) return EsGetResult::NotFound;
  return DomObject::GetName(name, value, access);
}

EsGetResult DomHTMLCollection::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) {
    const auto* type = dynamic_cast<const DomTypeFilter*>(&walker_.filter());
    // A collection of this kind has no length of its own, so GetName goes on to look for an
    // inherited property and then for a member called "length". Filters of other types fail the
    // cast and do answer.
    if (type && type->kind() == CollectionKind::DocumentNamed) return EsGetResult::NotFound;
    if (!CallerMayRead(DomCallerOf(access))) return EsGetResult::SecurityError;
    // The elements are counted only when the number is wanted, since counting may walk the tree.
    return value ? FoundNumber(value, static_cast<double>(Length())) : EsGetResult::Found;
  }
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomHTMLCollection::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  return DomObject::PutByAtom(atom, value, access);
}

std::vector<WideString> DomHTMLCollection::GetPropertyNames(EsHostRuntime& caller) {
  std::vector<WideString> names = DomObject::GetPropertyNames(caller);
  AppendMemberNames(names);
  return names;
}

// Follows the match flags, so a name is listed only if that kind of match is on. Repeats are kept:
// an element whose name and id are both "a" adds "a" twice.
void DomHTMLCollection::AppendMemberNames(std::vector<WideString>& names) {
  const size_t length = Length();
  for (size_t i = 0; i < length; ++i) {
    HtmlElement* element = Item(i);
    if (!element) break;
    if (HasFlag(CollectionFlag::MatchName) && !element->GetNameAttr().empty())
      names.emplace_back(element->GetNameAttr());
    if (HasFlag(CollectionFlag::MatchId) && !element->GetId().empty()) names.emplace_back(element->GetId());
  }
}

std::vector<uint32_t> DomHTMLCollection::GetIndexes(EsHostRuntime&) {
  std::vector<uint32_t> indexes(Length());
  for (uint32_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  return indexes;
}

// Members come first here, the reverse of GetName: item("length") gives an element of that name if
// there is one, and the count only if there is none. Without a caller the own properties are not
// tried.
EsGetResult DomHTMLCollection::ReadNamedOrOwn(WideView name, EsExportedValue& result, DomRuntime* caller) {
  const EsGetResult read = ReadNamed(name, &result, caller);
  const DomAtom atom = DomAtomFromName(name);
  if (read != EsGetResult::NotFound || !caller || atom == DomAtom::None) return read;
  // A name that is no member reads as the collection's own property, as "length" does.
  EsHostAccess access{*caller, *GetEngineObject()};
  return GetByAtom(atom, &result, access);
}

// Text in index form is never tried as a name. With two members, "1" gives the second and "2"
// gives null, while "01" is looked up as a name. Finding nothing is a value, null, and not an
// error.
EsCallResult DomHTMLCollection::ReadNamedOrIndexed(WideView text, EsExportedValue& result, DomRuntime* caller) {
  result = nullptr;
  if (const std::optional<uint32_t> index = CanonicalIndex(text)) {
    HtmlElement* element = Item(*index);
    if (!element) return EsCallResult::Value;
    if (!CallerMayRead(caller)) return EsCallResult::Error;
    return FoundElement(root_, *element, result) == EsGetResult::Found ? EsCallResult::Value : EsCallResult::NoMemory;
  }
  switch (ReadNamedOrOwn(text, result, caller)) {
    case EsGetResult::NoMemory: return EsCallResult::NoMemory;
    case EsGetResult::SecurityError: return EsCallResult::Error;
    case EsGetResult::NotFound: result = nullptr; return EsCallResult::Value;
    default: return EsCallResult::Value;
  }
}

// collection("x") reads as collection.item("x").
EsCallResult DomHTMLCollection::Call(const EsHostCall& host_call, EsExportedValue& result) {
  // Binding `item` here gives a call of the collection the same argument handling as the method,
  // with this collection as the receiver.
  static constexpr DomMethod kItem = DomBind<&DomHTMLCollection::item, "s-", "s">("item");
  return kItem.routine(DomCall(this, host_call), result);
}

DomResult<EsExportedValue> DomHTMLCollection::item(const DomCall& call, WideView name_or_index) {
  EsExportedValue result;
  const EsCallResult read = ReadNamedOrIndexed(name_or_index, result, call.Caller());
  DOM_RETURN_IF_FAILED(DomFromAnswer(read, result));
  return result;
}

// Differs from `item` in taking digits as a name: namedItem("0") looks for a member called "0",
// not for the first one.
DomResult<EsExportedValue> DomHTMLCollection::namedItem(const DomCall& call, WideView name) {
  EsExportedValue result;
  switch (ReadNamedOrOwn(name, result, call.Caller())) {
    case EsGetResult::NoMemory: return DomFailure::NoMemory();
    // A caller that may not read the item learns nothing of it.
    case EsGetResult::SecurityError: return EsExportedValue();
    case EsGetResult::NotFound: return EsExportedValue(nullptr);
    default: return result;
  }
}

// Gives a new collection on each call, which narrows this one's filter to a tag name. Names are
// matched exactly only in an XML document; without a document they are not.
DomResult<DomHTMLCollection*> DomHTMLCollection::tags(WideView name) {
  DomNode* root = root_;
  // A root that is the document is used directly, as a document has no owner document in the DOM.
  const DomDocument* document = !root                                          ? nullptr
                                : root->GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(root)
                                                                               : root->GetOwnerDocument();
  const bool exact = document && document->IsXml();
  DomRuntime* runtime = GetDomRuntime();
  DomHTMLCollection* tagged = nullptr;
  if (!runtime || IsError(Create(*runtime, kTagsArray,
                                 std::make_unique<DomTagNameFilter>(&walker_.filter(), std::nullopt, name, exact,
                                                                    TagNameForm::Qualified),
                                 tagged)))
    return DomFailure::NoMemory();
  tagged->SetRoot(root, HasFlag(CollectionFlag::IncludeRoot));
  tagged->SetFlag(CollectionFlag::SubCollections);
  return tagged;
}

// select.options.

DomHTMLOptionsCollection::DomHTMLOptionsCollection()
    : DomHTMLCollection(std::make_unique<DomTypeFilter>(CollectionKind::Options), "HTMLOptionsCollection") {}

Status DomHTMLOptionsCollection::Make(DomRuntime& runtime, DomNode& select, DomHTMLOptionsCollection*& collection) {
  DomHTMLCollection* bound = nullptr;
  RETURN_IF_ERROR(Bind(std::unique_ptr<DomHTMLCollection>(new DomHTMLOptionsCollection), runtime,
                       DomPrototype::HtmlOptionsCollection, bound));
  // The SELECT is only the root, never a member. It is also the object that the forwarding methods
  // below reach through GetRoot.
  bound->SetRoot(&select, false);
  collection = static_cast<DomHTMLOptionsCollection*>(bound);
  return STATUS_OK;
}

bool DomHTMLOptionsCollection::IsA(DomKind kind) const { return kind == kKind || DomHTMLCollection::IsA(kind); }

// The routine is run with the SELECT as receiver and the script's arguments unchanged, so
// options.add(x) does what select.add(x) does. Of the answer, only success or failure is passed
// on.
DomResult<void> DomHTMLOptionsCollection::ForwardToSelect(const DomCall& call, DomNativeRoutine routine) {
  EsExportedValue answer;
  return DomFromAnswer(routine(DomCall(GetRoot(), call.host_call()), answer), answer);
}

DomResult<void> DomHTMLOptionsCollection::add(const DomCall& call) {
  return ForwardToSelect(call, kDomSelectAdd.routine);
}

DomResult<void> DomHTMLOptionsCollection::remove(const DomCall& call) {
  return ForwardToSelect(call, kDomSelectRemove.routine);
}

// The selection and the length are the SELECT's: reads and writes of them go to its object.
EsGetResult DomHTMLOptionsCollection::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // Length is absent here: it is read by the base class, which counts the options, and only writes
  // of it go to the SELECT.
  if ((atom == DomAtom::SelectedIndex || atom == DomAtom::Value) && GetRoot())
    return GetRoot()->GetByAtom(atom, value, access);
  return DomHTMLCollection::GetByAtom(atom, value, access);
}

EsPutResult DomHTMLOptionsCollection::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // Taking Length here comes before the base class, which refuses to have it set. So
  // options.length = 2 reaches the SELECT, and is refused only when there is no root.
  if ((atom == DomAtom::Length || atom == DomAtom::SelectedIndex || atom == DomAtom::Value) && GetRoot())
    return GetRoot()->PutByAtom(atom, value, access);
  return DomHTMLCollection::PutByAtom(atom, value, access);
}

// An assignment such as options[3] = x is carried out by the SELECT under the same index; without
// a root it is left unhandled.
EsPutResult DomHTMLOptionsCollection::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) {
  return GetRoot() ? GetRoot()->PutIndex(index, value, access) : EsPutResult::NotHandled;
}

}  // namespace torvi
