/*
 * Gives scripts the HTML side of a document: its collections, title, body and colours, elements
 * found by name, and writing, opening and closing the page. Reads by name try the page's named
 * elements before the document's own properties, with a table lookup that skips this step when no
 * element has the name. Reads and writes by atom go through the collection table, then the body
 * colours, then a switch, and whatever is left falls to DomDocument. Writes to title and body may
 * pause for listeners and resume through PutByAtomRestart. write, writeln, open and close share
 * WriteTarget, which settles whether the caller may touch the page.
 */
#include "dom/html/dom_html_document.h"

#include <algorithm>
#include <limits>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/spatial_navigation_handler.h"
#include "document/document_parts.h"
#include "document/document_profile.h"
#include "document/document_selection.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/named_elements.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/range/dom_text_range.h"
#include "dom/window/dom_window_natives.h"
#include "layout/interaction/html_document.h"
#include "script/heap/es_string.h"
#include "url/url.h"

namespace torvi {
namespace {

/// The private slots in which the document keeps its collections.

struct DocumentCollection {
  DomAtom atom;
  CollectionKind kind;
  // GetAll names the same slot and kind as the row of All, so both reach the one collection kept
  // there. Two rows must not share a slot.
  DomPrivateSlot slot;
  /// Scripts may not replace it with a value of their own.
  bool read_only;
};

// A row is what makes an atom a collection property: GetByAtom and PutByAtom both look here before
// anything else. Writes to rows that are not read-only are handled by the base class.
constexpr DocumentCollection kCollections[] = {
    {DomAtom::All, CollectionKind::All, DomPrivateSlot::All, false},
    {DomAtom::Anchors, CollectionKind::Anchors, DomPrivateSlot::Anchors, true},
    {DomAtom::Applets, CollectionKind::Applets, DomPrivateSlot::Applets, true},
    {DomAtom::Embeds, CollectionKind::Embeds, DomPrivateSlot::Embeds, true},
    {DomAtom::Forms, CollectionKind::Forms, DomPrivateSlot::Forms, true},
    {DomAtom::Images, CollectionKind::Images, DomPrivateSlot::Images, true},
    {DomAtom::Links, CollectionKind::Links, DomPrivateSlot::Links, true},
    {DomAtom::Plugins, CollectionKind::Plugins, DomPrivateSlot::Plugins, false},
    {DomAtom::Scripts, CollectionKind::Scripts, DomPrivateSlot::Scripts, false},
};

// Null means that the atom names no collection, which callers use as their test.
const DocumentCollection* FindCollection(DomAtom atom) {
  for (const DocumentCollection& collection : kCollections)
    if (collection.atom == atom) return &collection;
  return nullptr;
}

/// The body attributes behind the document's colour properties.
std::optional<DomAtom> BodyColorAtom(DomAtom atom) {
  switch (atom) {
    case DomAtom::AlinkColor: return DomAtom::ALink;
    case DomAtom::BgColor: return DomAtom::BgColor;
    // The names differ between document and body: setting the document's fgColor writes the body's
    // text attribute, and reading it reads that attribute.
    case DomAtom::FgColor: return DomAtom::Text;
    case DomAtom::LinkColor: return DomAtom::Link;
    case DomAtom::VlinkColor: return DomAtom::VLink;
    default: return std::nullopt;
  }
}

/// A page that has nothing of its own yet, which any script may write.
bool IsEmptyOrBlank(const Url& url) { return url.IsEmpty() || url.Name() == "about:blank"; }

// Null when the call has no calling runtime or that runtime has no frames document. WriteTarget
// tests for this, so Write and open may dereference the result once they hold a target.
FramesDocument* CallerFramesDocument(const DomCall& call) {
  DomRuntime* caller = call.Caller();
  return caller ? caller->GetFramesDocument() : nullptr;
}

}  // namespace

// Finish takes ownership of the new object and hands it back as a DomDocument; the cast holds
// because the object was made as a DomHTMLDocument just above. On failure the caller's pointer is
// left as it was.
Status DomHTMLDocument::Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomDocumentOptions options,
                             DomHTMLDocument*& document) {
  DomDocument* made = nullptr;
  RETURN_IF_ERROR(Finish(std::unique_ptr<DomDocument>(new DomHTMLDocument(implementation, options.xml)), runtime,
                         DomPrototype::HtmlDocument, "HTMLDocument", options.make_root, made));
  document = static_cast<DomHTMLDocument*>(made);
  return STATUS_OK;
}

bool DomHTMLDocument::IsA(DomKind kind) const { return kind == DomKind::HtmlDocument || DomDocument::IsA(kind); }

// Finds the first HTML element of the type in document order below the root. The root itself is
// not tested, and the ancestor test ends the walk once it steps outside the root's subtree.
HtmlElement* DomHTMLDocument::FindFirstHtmlElement(ElementType type) const {
  HtmlElement* root = GetRootElement();
  if (!root) return nullptr;
  for (HtmlElement* element = root->FirstChildActual(); element && root->IsAncestorOf(element);
       element = element->NextActual())
    if (element->IsHtml() && element->type() == type) return element;
  return nullptr;
}

// A frameset counts as the body too, and whichever of the two comes first wins. Callers that need
// a real body element, such as the colour properties, check the type again.
HtmlElement* DomHTMLDocument::FindBody() const {
  HtmlElement* root = GetRootElement();
  if (!root) return nullptr;
  // The walk in document order leaves the root's subtree where its next sibling or ancestor's begins.
  const HtmlElement* end = root->NextSiblingOrAncestorActual();
  // When nothing follows the root, end is null and the walk stops as it runs out of elements.
  for (HtmlElement* element = root->FirstChildActual(); element && element != end; element = element->NextActual())
    if (element->IsMatchingType(ElementType::Body) || element->IsMatchingType(ElementType::Frameset)) return element;
  return nullptr;
}

namespace {

/// The hash that the tables of ids and names file the name under; the engine's atom of a name keeps it.
size_t NamedHashOf(WideView name, EsAtom* atom) {
  // A name that comes without an engine atom has nowhere to keep its hash, so it is worked out on
  // each call.
  if (!atom) return NamedElements::HashOf(name);
  // Zero stands for a hash not worked out yet. A name whose hash really is zero is hashed again
  // each time, with the same result. The value must come from NamedElements::HashOf, as the table
  // is searched with it.
  if (!atom->host_hash) atom->host_hash = NamedElements::HashOf(name);
  return atom->host_hash;
}

}  // namespace

// True is a firm answer: the shown document has no element with this name or id. False may also
// mean that there is no shown document or no root to ask, and sends the caller down the full
// lookup.
bool DomHTMLDocument::NoElementNamed(WideView name, EsAtom* atom) {
  const LogicalDocument* shown = GetEnvironmentLogicalDocument();
  if (!shown || !shown->root()) return false;
  NamedElements& table = shown->named_elements();
  // A loop that calls a method of the document asks for the method's name each time round.
  if (atom && atom == unnamed_.name && shown == unnamed_.shown && table.Changes() == unnamed_.changes) return true;
  if (!table.Find(name, NamedHashOf(name, atom), *shown->root()).empty()) return false;
  // One miss is remembered, together with the document and the table's change count, so any change
  // to the table makes it stale. Only atoms are remembered, since comparing their pointers is
  // enough to tell that the name is the same.
  if (atom) unnamed_ = {atom, shown, table.Changes()};
  return true;
}

void DomHTMLDocument::GCTrace(EsHeap& heap) {
  DomDocument::GCTrace(heap);
  // The remembered miss is compared by address. Were the atom freed and its memory reused for
  // another name, that name could wrongly be taken as carried by no element.
  heap.Mark(unnamed_.name);
}

// May answer true for a name that turns out not to exist, but false has to be certain. Names
// beginning with "on" pass because they may be event handlers, and the element table is asked
// last, after the cheaper tests.
bool DomHTMLDocument::MayFindName(EsAtom& name) {
  const WideView text = name.Text();
  return MayFindAtomOrInternalValue(name) || text.starts_with(u"on") || !NoElementNamed(text, &name);
}

EsGetResult DomHTMLDocument::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  // Forms, images and the like answer to their names before the document's own properties do. Most names read are
  // the document's own, which no element carries; the shown document's table of ids and names tells so at once.
  if (NoElementNamed(name, DomEngineNameOf(name, access))) return DomDocument::GetName(name, value, access);
  // The collection lives in the same private slot that EnumerateAtoms uses, so whichever of the
  // two runs first makes it for both.
  DomHTMLCollection* named = nullptr;
  const Status status =
      DomHTMLCollection::Make(*this, DomPrivateSlot::DocumentNamedElements, this, CollectionKind::DocumentNamed, named);
  if (RanOutOfMemory(status)) return EsGetResult::NoMemory;
  // A caller from another origin does not learn which elements are named; its read falls through
  // to the document's own properties.
  if (named && CheckRuntimeAccess(*this, DomCallerOf(access))) {
    named->SetFlag(CollectionFlag::SubCollections);
    bool several = false;
    if (HtmlElement* element = named->NamedItem(name, &several)) {
      // With two forms named "login" the read is answered by the collection, for all the matches;
      // with one, the script gets that form's object itself.
      if (several) return named->GetName(name, value, access);
      // A test for existence ends here, before an object is made for the element.
      if (!value) return EsGetResult::Found;
      EsExportedValue object;
      if (RanOutOfMemory(ObjectForElement(element, object))) return EsGetResult::NoMemory;
      return FoundValue(value, std::move(object));
    }
  }
  return DomDocument::GetName(name, value, access);
}

// A caller that passes CheckRuntimes may do everything. Any other is refused whenever a value
// comes with the call, and also when the document has no parts to judge by.
bool DomHTMLDocument::CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) {
  if (CheckRuntimes(GetDomRuntime(), caller)) return true;
  if (value) return false;
  // Of a page that came over no secure connection, another origin may see where it is and how far it has loaded.
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  if (!document) return false;
  const SecurityLevel level = document->GetUrl().GetSecurityLevel();
  // An unknown security level is treated like none. Every other level closes even the three
  // properties below to another origin.
  if (level != SecurityLevel::None && level != SecurityLevel::Unknown) return false;
  return atom == DomAtom::Location || atom == DomAtom::Document || atom == DomAtom::ReadyState;
}

Status DomHTMLDocument::GetAll(DomHTMLCollection*& all) {
  return DomHTMLCollection::Make(*this, DomPrivateSlot::All, this, CollectionKind::All, all);
}

// The atom must be one that FindCollection knows, as the entry is used without a null test. A test
// for existence answers before the collection is made.
EsGetResult DomHTMLDocument::GetCollection(DomAtom atom, EsExportedValue* value) {
  const DocumentCollection* entry = FindCollection(atom);
  if (!value) return EsGetResult::Found;
  DomHTMLCollection* collection = nullptr;
  if (RanOutOfMemory(DomHTMLCollection::Make(*this, entry->slot, this, entry->kind, collection)))
    return EsGetResult::NoMemory;
  // Named reads of images give the first match; the other collections give all matches of a name.
  if (collection && entry->kind != CollectionKind::Images) collection->SetFlag(CollectionFlag::SubCollections);
  return FoundObject(value, collection ? collection->GetEngineObject() : nullptr);
}

EsGetResult DomHTMLDocument::GetTitle(EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  // A drawing served as XHTML is titled by its own title element.
  const HtmlElement* drawing = IsEnvironmentDocument() ? GetDocumentElement() : nullptr;
  // An SVG root without a title element of its own gives empty text; the search does not fall back
  // to an HTML title. The drawing branch applies only to the document shown in its environment.
  const HtmlElement* title =
      drawing && drawing->IsMatchingType(SvgElementType::Svg)
          ? FindElement(ActualSubtree(*drawing),
                        [](const HtmlElement& each) { return each.IsMatchingType(SvgElementType::Title); })
          : FindFirstHtmlElement(ElementType::Title);
  return FoundText(value, title ? title->GetTextContent() : WideString());
}

EsPutResult DomHTMLDocument::PutTitle(EsExportedValue& value, const EsHostAccess& access) {
  // On a restart the value is not the script's new title but belongs to the interrupted write, so
  // it is not checked for being a string.
  if (!access.restart && !AsString(value)) return EsPutResult::NeedString;
  HtmlElement* title = FindFirstHtmlElement(ElementType::Title);
  // Without a title element the write is dropped, and no element is made for it.
  if (!title) return EsPutResult::Done;
  DomNode* node = nullptr;
  if (RanOutOfMemory(NodeForElement(*title, node))) return EsPutResult::NoMemory;
  if (!node) return EsPutResult::Done;
  // The title's text is replaced as its own text property replaces it, which waits for the listeners of the removal
  // and goes on where it stopped.
  return access.restart ? node->PutByAtomRestart(DomAtom::Text, value, access)
                        : node->PutByAtom(DomAtom::Text, value, access);
}

EsGetResult DomHTMLDocument::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (FindCollection(atom)) return GetCollection(atom, value);
  if (std::optional<DomAtom> attribute = BodyColorAtom(atom)) {
    if (!value) return EsGetResult::Found;
    HtmlElement* body = FindBody();
    DomNode* node = nullptr;
    if (body && RanOutOfMemory(NodeForElement(*body, node))) return EsGetResult::NoMemory;
    // No body, or a frameset in its place, reads as an empty colour. PutByAtom likewise drops a
    // colour written to such a page.
    if (!node || !body->IsMatchingType(ElementType::Body)) return FoundText(value, u"");
    return node->GetByAtom(*attribute, value, access);
  }
  switch (atom) {
    case DomAtom::URL: {
      const DocumentParts* shown = GetEnvironmentParts();
      return FoundText(value, shown ? shown->GetUrl().UniNameWithRelative() : WideString());
    }
    // May give a frameset, since FindBody accepts either.
    case DomAtom::Body: return GetNodeResult(FindBody(), value);
    case DomAtom::ActiveElement: {
      // Only a document shown in its environment has a focus; for one without parts a null element
      // is passed on.
      const DocumentParts* shown = GetEnvironmentParts();
      return GetNodeResult(shown ? shown->GetSelection().GetFocusTarget() : nullptr, value);
    }
    case DomAtom::CompatMode: {
      LogicalDocument* document = GetEnvironmentLogicalDocument();
      // Without a logical document there is no mode to report, so the property exists but holds an
      // empty value.
      if (!document) return value ? FoundValue(value, std::monostate()) : EsGetResult::Found;
      return FoundText(value, document->profile().IsQuirksMode() ? u"BackCompat" : u"CSS1Compat");
    }
    case DomAtom::Domain: {
      DomRuntime* runtime = GetDomRuntime();
      return FoundText(value, runtime ? runtime->GetDomain() : WideView());
    }
    case DomAtom::Title: return GetTitle(value);
    case DomAtom::Frames:
      // The shown document's frames are its window's.
      if (!IsEnvironmentDocument()) return DomDocument::GetByAtom(atom, value, access);
      return GetEnvironment()->GetWindow().GetByAtom(atom, value, access);
    case DomAtom::Selection: {
      if (!value) return EsGetResult::Found;
      constexpr DomPrivateSlot kSlot = DomPrivateSlot::Selection;
      // The selection object is made on the first read and kept in a private slot, so later reads
      // give the same object. If it cannot be stored, the read fails rather than hand out one that
      // the next read would not return.
      if (std::optional<EsExportedValue> kept = GetPrivate(kSlot)) return FoundValue(value, *kept);
      DomDocumentSelection* selection = DomDocumentSelection::Make(*this);
      if (!selection || IsError(StorePrivate(kSlot, *selection->GetEngineObject()))) return EsGetResult::NoMemory;
      return FoundObject(value, selection->GetEngineObject());
    }
    default: return DomDocument::GetByAtom(atom, value, access);
  }
}

EsPutResult DomHTMLDocument::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (const DocumentCollection* entry = FindCollection(atom)) {
    if (!entry->read_only) return DomDocument::PutByAtom(atom, value, access);
    // Raises for the read-only rows, forms and images among them, instead of ignoring the write.
    return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  }
  if (std::optional<DomAtom> attribute = BodyColorAtom(atom)) {
    HtmlElement* body = FindBody();
    DomNode* node = nullptr;
    if (body && RanOutOfMemory(NodeForElement(*body, node))) return EsPutResult::NoMemory;
    if (!node || !body->IsMatchingType(ElementType::Body)) return EsPutResult::Done;
    return node->PutByAtom(*attribute, value, access);
  }
  switch (atom) {
    case DomAtom::URL: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::Domain: {
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      DomRuntime* runtime = GetDomRuntime();
      if (!runtime) return EsPutResult::Done;
      // Running out of memory is told apart from the other failures, each of which the script sees
      // as a security error.
      const Status status = runtime->SetDomainFromScript(*text);
      if (status == STATUS_NO_MEMORY) return EsPutResult::NoMemory;
      return IsError(status) ? EsPutResult::SecurityError : EsPutResult::Done;
    }
    case DomAtom::Title: return PutTitle(value, access);
    case DomAtom::Body: return PutBody(value, access, nullptr);
    default: return DomDocument::PutByAtom(atom, value, access);
  }
}

Status DomHTMLDocument::EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) {
  RETURN_IF_ERROR(DomDocument::EnumerateAtoms(names, caller));
  // The forms, images and the like that answer to their names are listed by them.
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::DocumentNamedElements;
  // Has to be asked before Make, which fills the slot.
  const bool made_here = !GetPrivateObject(kSlot);
  DomHTMLCollection* named = nullptr;
  RETURN_IF_ERROR(DomHTMLCollection::Make(*this, kSlot, this, CollectionKind::DocumentNamed, named));
  if (named) {
    // Set only on a collection made here; one that GetName made earlier keeps the flags it already
    // has.
    if (made_here) named->SetFlag(CollectionFlag::MatchName);
    const size_t length = named->Length();
    for (size_t i = 0; i < length; ++i) {
      const HtmlElement* element = named->Item(i);
      if (!element) break;
      // Elements without a name attribute add nothing to the list. Names are not compared with
      // each other, so two forms called "a" add "a" twice.
      if (!element->GetNameAttr().empty()) names.emplace_back(element->GetNameAttr());
    }
  }
  DomEventHandlerNamesForDocument(names);
  return STATUS_OK;
}

// Title and body are the writes of this class that resume here. Their restarts must go back to the
// same functions that began them, and the rest belong to the base class.
EsPutResult DomHTMLDocument::PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Body) return PutBody(value, access, access.restart);
  if (atom == DomAtom::Title) return PutTitle(value, access);
  return DomDocument::PutByAtomRestart(atom, value, access);
}

EsPutResult DomHTMLDocument::PutBody(EsExportedValue& value, const EsHostAccess& access,
                                     const EsExportedValue* restart) {
  HtmlElement* root = GetDocumentElement();
  DomNode* node = nullptr;
  // The node is looked up only when the root is an HTML element and the value is an object or the
  // write is resuming. Otherwise node stays null and the script gets a hierarchy exception, the
  // same answer as for a missing root.
  if ((restart || AsObject(value)) && root && root->IsHtml() && RanOutOfMemory(NodeForElement(*root, node)))
    return EsPutResult::NoMemory;
  if (!node) return PutThrowDomException(DomExceptionCode::HierarchyRequest, value);
  // The cast relies on the IsHtml test above, without which the node could be of another element
  // class. SetChildPart then does the replacing, or takes up the interrupted one when restart is
  // given.
  return static_cast<DomHTMLElement*>(node)->SetChildPart(ElementType::Body, value, access, restart);
}

// The natives.

DomResult<FramesDocument*> DomHTMLDocument::WriteTarget(const DomCall& call) {
  // A document that is not the one shown, such as one that a script made, has no parser to write to.
  FramesDocument* target = IsEnvironmentDocument() ? GetFramesDocument() : nullptr;
  // Callers must tell three answers apart: a failure is raised to the script, a null target means
  // quietly doing nothing, and a target may be written to.
  if (!target) return static_cast<FramesDocument*>(nullptr);
  // Another origin may write only into a page that has nothing of its own yet; never into the browser's pages.
  if (!CheckRuntimeAccess(*this, call.Caller()) && !IsEmptyOrBlank(target->GetUrl())) return DomFailure::Failed();
  // Guarantees that a target comes only with a caller that has a frames document, which Write and
  // open dereference without asking again.
  if (!CallerFramesDocument(call)) return static_cast<FramesDocument*>(nullptr);
  return target;
}

DomResult<void> DomHTMLDocument::Write(const DomCall& call, bool new_line) {
  DomResult<FramesDocument*> found = WriteTarget(call);
  if (!found.ok()) return found.failure();
  FramesDocument* target = found.value();
  // write() without arguments does nothing, whereas writeln() without arguments still writes its
  // line break.
  if (!target || (call.Arguments().empty() && !new_line)) return {};
  WideString text;
  // The pieces are joined without separators, and the line break comes once at the end:
  // writeln("a", "b") writes "ab" and one line feed. Arguments that are not strings are skipped.
  for (const EsExportedValue& argument : call.Arguments())
    if (const WideString* piece = AsString(argument)) text += *piece;
  if (new_line) text += u'\n';
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  // Remembered so that, after the write, a page newly put in this one's place can be told from one
  // that an earlier write had already brought in. Only the new one inherits the domain.
  const FramesDocument* written_before = target->GetScripts().GetReplacedBy();
  // A page that takes no more text drops it.
  const Status written_status =
      target->GetScripts().WriteScriptDocument(*CallerFramesDocument(call), thread, text, false);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(written_status, DomPassOver::NothingToDo));
  // Failures other than memory end the call without an exception, before anything is looked up on
  // the replacing page.
  if (IsError(written_status)) return {};
  FramesDocument* written = target->GetScripts().GetReplacedBy();
  // A page that has no script environment to take the domain keeps that of its own address.
  if (written && written != written_before)
    DOM_RETURN_IF_FAILED(DomOnlyMemory(InheritScriptDomain(*this, written->GetScripts()), DomPassOver::Refinement));
  return {};
}

DomResult<void> DomHTMLDocument::write(const DomCall& call) { return Write(call, false); }

DomResult<void> DomHTMLDocument::writeln(const DomCall& call) { return Write(call, true); }

Status DomHTMLDocument::InheritScriptDomain(DomHTMLDocument& writer, DocumentScriptHost& written) {
  // A page that shares a wider domain with its site keeps sharing it in the page it writes in its own place.
  const DomRuntime* old_runtime = writer.GetDomRuntime();
  // A domain that no script has set needs no copying, so the new page is not made to build a
  // script environment for it.
  if (!old_runtime || !old_runtime->IsDomainSetByScript()) return STATUS_OK;
  // The runtime that takes the domain exists only once the environment is built, so this step must
  // come before the lookup.
  RETURN_IF_ERROR(written.ConstructScriptEnvironment());
  DomEnvironment* environment = DomEnvironment::Of(written);
  if (!environment) return STATUS_ERROR;
  return environment->GetRuntime().SetDomain(old_runtime->GetDomain());
}

DomResult<EsExportedValue> DomHTMLDocument::open(const DomCall& call, std::optional<WideView> type) {
  // With three or more arguments, such as an address, a name and features, the call is the
  // window's open and not the document's.
  if (call.Arguments().size() > 2) {
    DomEnvironment* environment = GetEnvironment();
    if (!environment) return EsExportedValue();
    DomObject& window = environment->GetWindow();
    // The arguments go on unchanged, but the window takes the document's place as the object the
    // call is made on.
    const EsHostCall window_call{call.EngineCaller(), *window.GetEngineObject(), call.Arguments(), nullptr};
    EsExportedValue opened;
    const EsCallResult answer = DomWindowOpen(DomCall(&window, window_call), opened);
    DOM_RETURN_IF_FAILED(DomFromAnswer(answer, opened));
    return opened;
  }
  DomResult<FramesDocument*> found = WriteTarget(call);
  if (!found.ok()) return found.failure();
  FramesDocument* target = found.value();
  if (!target) return EsExportedValue();
  LogicalDocument* logical = target->GetLogicalDocument();
  // While the page is still being parsed its scripts write into it; open asks for nothing new.
  if (logical && !logical->IsParsed()) return EsExportedValue();
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  // A page that may not be replaced now stays.
  const Status status = target->GetScripts().OpenScriptDocument(*CallerFramesDocument(call), thread, false,
                                                                type ? ToUtf8(*type) : std::string());
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::NothingToDo));
  // The document that a script gets back belongs to the replacing page, not to the page on which
  // open was called. With no replacement there is an empty value.
  FramesDocument* written = target->GetScripts().GetReplacedBy();
  if (IsError(status) || !written) return EsExportedValue();
  // The environment is built here even when no domain is inherited, because the new page's
  // document object has to be returned from it.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(written->GetScripts().ConstructScriptEnvironment(), DomPassOver::Refinement));
  DomEnvironment* environment = DomEnvironment::Of(written->GetScripts());
  if (!environment) return EsExportedValue(nullptr);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(InheritScriptDomain(*this, written->GetScripts()), DomPassOver::Refinement));
  // A document object that cannot be made answers null.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(environment->EnsureDocument(), DomPassOver::NothingToDo));
  DomDocument* made = environment->GetDocument();
  return made ? EsExportedValue(made->GetEngineObject()) : EsExportedValue(nullptr);
}

// Only a refused origin raises. Without a target, as for a document that is not shown, the call
// does nothing.
DomResult<void> DomHTMLDocument::close(const DomCall& call) {
  DomResult<FramesDocument*> found = WriteTarget(call);
  if (!found.ok()) return found.failure();
  if (FramesDocument* target = found.value())
    target->GetScripts().CloseScriptDocument(call.Caller() ? call.Caller()->GetCurrentThread() : nullptr);
  return {};
}

DomResult<EsExportedValue> DomHTMLDocument::getSelection() {
  const DocumentParts* shown = GetEnvironmentParts();
  // The selected text itself, not a selection object.
  return shown ? EsExportedValue(shown->GetSelection().GetSelectedText()) : EsExportedValue(std::monostate());
}

DomResult<EsExportedValue> DomHTMLDocument::getElementsByName(WideView name) {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return EsExportedValue();
  // Stays null in a document without a root element; the list is made all the same.
  DomNode* root = nullptr;
  if (HtmlElement* element = GetDocumentElement())
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(NodeForElement(*element, root)));
  DomHTMLCollection* list = nullptr;
  // An element matches by its name or by its id. The filter is handed to the list, and a new list
  // is made on each call instead of being kept in a slot.
  auto filter = std::make_unique<DomNameFilter>(nullptr, WideString(name), NameMatch{.name = true, .id = true});
  DOM_RETURN_IF_FAILED(
      DomResult<void>::FromStatus(DomHTMLCollection::MakeNodeList(*runtime, root, true, std::move(filter), list)));
  return EsExportedValue(list->GetEngineObject());
}

DomResult<EsExportedValue> DomHTMLDocument::elementFromPoint(double x, double y) {
  // A document that is not shown has no layout to hit.
  const DocumentParts* shown = GetEnvironmentParts();
  HtmlDocument* page = shown ? shown->GetHtmlDocument() : nullptr;
  if (!page) return EsExportedValue();
  // Converting a double beyond the range of int is undefined, so the coordinate is clamped first:
  // 1e12 becomes 2147483647 and -1e12 becomes -2147483647.
  const auto coordinate = [](double given) {
    constexpr double kLimit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(given, -kLimit, kLimit));
  };
  HtmlElement* element = page->ElementFromPoint({coordinate(x), coordinate(y)});
  // Text and generated content answer for the element that holds them.
  while (element && (!element->IsElement() || !element->IsActual())) element = element->parent();
  // A point that hits no element gives null, while a document without a layout gave an empty value
  // above.
  if (!element) return EsExportedValue(nullptr);
  DomNode* node = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(NodeForElement(*element, node)));
  return node ? EsExportedValue(node->GetEngineObject()) : EsExportedValue(nullptr);
}

// Needs the whole chain from shown document to tab to navigation handler. Where a link is missing
// nothing moves and the script gets an empty value; otherwise it gets what Navigate answers.
DomResult<EsExportedValue> DomHTMLDocument::MoveFocus(NavigationDirection direction) {
  FramesDocument* frames_doc = IsEnvironmentDocument() ? GetFramesDocument() : nullptr;
  Tab* tab = frames_doc ? frames_doc->GetTab() : nullptr;
  SpatialNavigationHandler* handler = tab ? tab->GetSpatialNavigationHandler() : nullptr;
  if (!handler) return EsExportedValue();
  return EsExportedValue(handler->Navigate({direction}));
}

DomResult<EsExportedValue> DomHTMLDocument::moveFocusRight() { return MoveFocus(NavigationDirection::Right); }
DomResult<EsExportedValue> DomHTMLDocument::moveFocusUp() { return MoveFocus(NavigationDirection::Up); }
DomResult<EsExportedValue> DomHTMLDocument::moveFocusLeft() { return MoveFocus(NavigationDirection::Left); }
DomResult<EsExportedValue> DomHTMLDocument::moveFocusDown() { return MoveFocus(NavigationDirection::Down); }

}  // namespace torvi
