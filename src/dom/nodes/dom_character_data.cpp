/*
 * Implements the nodes whose content is one text: text, CDATA sections, comments and processing
 * instructions. A `Make` method builds a tree element and asks the environment for its node
 * object; `MakeForElement` is the other end of that, binding the right class to an element. Script
 * edits, by property or by method, end in `SetData`, which fires the modification event, writes
 * the tree and then tells the observers. `splitText` and `replaceWholeText` can be suspended while
 * listeners run: a progress record keeps what is done so far, and the matching resume method goes
 * on from it without repeating finished steps.
 */
#include "dom/nodes/dom_character_data.h"

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/environment_events.h"
#include "dom/events/mutation_events.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/threads/es_thread.h"
#include "foundation/unicode/character_class.h"
#include "xml/names/xml_characters.h"

namespace torvi {
namespace {

// A document has no owner document, so it must stand for itself when a node is made directly from
// it.
DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

/// Binds a node object for a tree element that the factory was asked for.
template <class Node>
Status BindNode(std::unique_ptr<Node> made, HtmlElement& element, DomRuntime& runtime, DomPrototype prototype,
                std::string_view class_name, DomNode*& node) {
  // `Bind` takes over the new object, so a null answer leaves nothing to free here. `node` is
  // written only on success.
  auto* bound = DomObject::Bind(std::move(made), runtime, runtime.GetPrototype(prototype), class_name);
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

/// A new node of `owner`'s document for an element that is in no tree yet, which the node then owns.
Status AdoptNewElement(DomNode& owner, std::unique_ptr<HtmlElement> element, DomNode*& node) {
  DomEnvironment* environment = owner.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*element, DocumentOf(owner), node));
  // The element is let go only after the node object exists. On the error returns above, the
  // `unique_ptr` still holds the element and frees it.
  static_cast<void>(element.release());
  node->SetKeepAlive();
  return STATUS_OK;
}

}  // namespace

// CharacterData.

bool DomCharacterData::IsA(DomKind kind) const { return kind == kKind || DomNode::IsA(kind); }

// `cdata` wins over `type`: `DomCDATASection::Make` passes `ElementType::Text` with true and gets
// a `Cdata` element.
Status DomCharacterData::Create(DomNode& owner, WideView text, ElementType type, bool cdata, DomNode*& node) {
  return AdoptNewElement(
      owner, DomCreateTextOrComment(owner.GetDocumentContext(), cdata ? ElementType::Cdata : type, text), node);
}

WideString DomCharacterData::GetData() const {
  const HtmlElement* element = GetTreeElement();
  return element ? GetDomTextContent(*element) : WideString();
}

// Static and taking a plain `DomNode`, because processing instructions share this path without
// being character data. A node without a tree element or environment gets STATUS_ERROR before
// anything is changed.
Status DomCharacterData::SetData(DomNode& node, WideView text, DomRuntime* caller, const DomTextChange* change) {
  HtmlElement* element = node.GetTreeElement();
  DomEnvironment* environment = node.GetEnvironment();
  if (!element || !environment) return STATUS_ERROR;
  // Measured before the tree is written, since the default change record below needs the length of
  // the replaced text.
  const size_t old_length = GetDomTextContent(*element).size();
  // Copying the old text and sending the event is work for listeners alone, so it is skipped
  // unless one exists for this element. The general tests come before the one that looks at the
  // element.
  if (environment->IsEnabled() && environment->HasHandlers(DomEventType::DomCharacterDataModified) &&
      environment->HasEventHandler(*element, DomEventType::DomCharacterDataModified, true)) {
    const WideString previous = GetDomTextContent(*element);
    RETURN_IF_ERROR(DomMutationEvent::SendCharacterDataModified(caller ? caller->GetCurrentThread() : nullptr, node,
                                                                previous, text));
  }
  {
    // The scope covers just the write to the tree. It has ended by the time the observers and the
    // subtree event run.
    DomEnvironmentScope scope(*environment, caller);
    DomSetText(*element, node.GetDocumentContext(), text);
  }
  // Without a record from the caller, the edit counts as a replacement of everything: "abc" set to
  // "hello" is told as offset 0, 3 units out, 5 units in.
  const DomTextChange whole{DomTextChange::Kind::Replace, 0, old_length, text.size()};
  RETURN_IF_ERROR(environment->GetEvents().CharacterDataChanged(*element, change ? *change : whole));
  return node.FireSubtreeModified(caller ? caller->GetCurrentThread() : nullptr);
}

// Passes no change record, so observers hear a replacement of the whole text, unlike `appendData`,
// which reports an insertion at the end.
Status DomCharacterData::AppendData(WideView text, DomRuntime* caller, EsThread*) {
  return SetData(*this, GetData() + WideString(text), caller);
}

// A null `value` asks just whether the property exists, so the text is not built for it.
EsGetResult DomCharacterData::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: return value ? FoundText(value, GetData()) : EsGetResult::Found;
    // The length is in `char16_t` units; a character stored as a surrogate pair counts as two.
    case DomAtom::Length: return value ? FoundNumber(value, static_cast<double>(GetData().size())) : EsGetResult::Found;
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomCharacterData::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: {
      // Anything but a string is turned away here with `NeedString`, before the text is touched.
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      return DomOnlyMemory(SetData(*this, *text, DomCallerOf(access)), DomPassOver::NothingToDo).ok()
                 ? EsPutResult::Done
                 : EsPutResult::NoMemory;
    }
    case DomAtom::Length: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

// DOM Level 2 Core §1.4, CharacterData: every edit is a replacement of a span of the data.

DomResult<WideString> DomCharacterData::substringData(double offset, double count) {
  // The cut uses the checked span, not the raw script numbers, which may be fractional or out of
  // range.
  const WideString text = GetData();
  const std::optional<TextSpan> span = CheckTextSpan(offset, count, text.size());
  if (!span) return DomExceptionCode::IndexSize;
  return text.substr(span->offset, span->count);
}

DomResult<void> DomCharacterData::appendData(const DomCall& call, WideView arg) {
  // Inserting at the current length with a count of 0: appending "de" to "abc" becomes offset 3,
  // nothing removed, 2 units added.
  return replaceData(call, static_cast<double>(GetData().size()), 0, arg);
}

DomResult<void> DomCharacterData::insertData(const DomCall& call, double offset, WideView arg) {
  return replaceData(call, offset, 0, arg);
}

DomResult<void> DomCharacterData::deleteData(const DomCall& call, double offset, double count) {
  // Deletion is a replacement by an empty text, which `replaceData` recognizes and reports as a
  // `Delete`.
  return replaceData(call, offset, count, {});
}

// The common end of the four editing methods. It checks the span, names the kind of edit and hands
// the full new text to `SetData`. For "hello" with offset 1, count 3 and "a", the text becomes
// "hao" and the record says `Replace` at 1, 3 out, 1 in. A span of count 0 is an `Insert` even
// when `arg` is empty, and it still goes through `SetData`.
DomResult<void> DomCharacterData::replaceData(const DomCall& call, double offset, double count, WideView arg) {
  const WideString text = GetData();
  const std::optional<TextSpan> span = CheckTextSpan(offset, count, text.size());
  if (!span) return DomExceptionCode::IndexSize;
  // Observers that keep offsets in the text hear what kind of edit it was.
  const DomTextChange::Kind kind = span->count == 0 ? DomTextChange::Kind::Insert
                                   : arg.empty()    ? DomTextChange::Kind::Delete
                                                    : DomTextChange::Kind::Replace;
  const DomTextChange change{kind, span->offset, span->count, arg.size()};
  return DomResult<void>::FromStatus(SetData(*this, SpliceText(text, *span, arg), call.Caller(), &change));
}

// Text and CDATA sections.

Status DomText::Make(DomNode& owner, WideView text, DomText*& node) {
  DomNode* made = nullptr;
  RETURN_IF_ERROR(Create(owner, text, ElementType::Text, false, made));
  // The cast holds because `MakeForElement` binds a `DomText` to a text element that is not CDATA.
  node = static_cast<DomText*>(made);
  return STATUS_OK;
}

Status DomCDATASection::Make(DomNode& owner, WideView text, DomCDATASection*& node) {
  DomNode* made = nullptr;
  // The `Text` argument has no effect here, as the true after it makes `Create` choose `Cdata`.
  RETURN_IF_ERROR(Create(owner, text, ElementType::Text, true, made));
  node = static_cast<DomCDATASection*>(made);
  return STATUS_OK;
}

Status DomText::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  // The element decides the class, so one factory entry serves both. Both kinds are bound to the
  // `Text` prototype and differ in class name and node type.
  if (element.IsCdata())
    return BindNode(std::unique_ptr<DomCDATASection>(new DomCDATASection(owner)), element, runtime, DomPrototype::Text,
                    "CDATASection", node);
  return BindNode(std::unique_ptr<DomText>(new DomText(DomNodeType::Text, owner)), element, runtime, DomPrototype::Text,
                  "Text", node);
}

bool DomText::IsA(DomKind kind) const { return kind == kKind || DomCharacterData::IsA(kind); }
// The chain runs upward: a CDATA section also answers yes to `Text` and `CharacterData`, so code
// that asks for those kinds accepts it.
bool DomCDATASection::IsA(DomKind kind) const { return kind == kKind || DomText::IsA(kind); }

bool DomText::IsWhitespaceOnly(const DomText& text) {
  const WideString data = text.GetData();
  const DomDocument* document = text.GetOwnerDocument();
  if (document && document->IsXml()) return XmlIsAllSpace(data);
  // An empty text passes, since `all_of` over nothing is true. So does U+0001, which lies below
  // 0x20.
  return std::ranges::all_of(data, [](char16_t c) { return c <= 0x20 || UniIsSpace(c); });
}

// Walks back to the start of the run, then forward to its end, joining the texts. With siblings
// "a", "b", "c" and then an element, asking "b" gives "abc". A sibling that is not text, such as
// an element, ends the run on either side.
WideString DomText::GetWholeText() const {
  const HtmlElement* element = GetTreeElement();
  if (!element) return {};
  const HtmlElement* first = element;
  while (const HtmlElement* previous = first->PrevSiblingActual()) {
    if (!previous->IsTextOrGroup()) break;
    first = previous;
  }
  WideString text;
  for (const HtmlElement* node = first; node && node->IsTextOrGroup(); node = node->NextSiblingActual())
    text += GetDomTextContent(*node);
  return text;
}

EsGetResult DomText::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::NodeName:
      // `DomCDATASection` has no override of its own, so the node type picks the name here.
      return FoundText(value, GetNodeType() == DomNodeType::CdataSection ? u"#cdata-section" : u"#text");
    case DomAtom::WholeText: return value ? FoundText(value, GetWholeText()) : EsGetResult::Found;
    default: return DomCharacterData::GetByAtom(atom, value, access);
  }
}

EsPutResult DomText::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // A write to `wholeText` is ignored and reported as done, where a write to `length` throws.
  if (atom == DomAtom::WholeText) return EsPutResult::Done;
  return DomCharacterData::PutByAtom(atom, value, access);
}

namespace {

// True when the calling thread has to wait, as it may after `SetData` has sent events to
// listeners. A call without a runtime or a current thread has nobody to suspend and counts as not
// blocked.
bool IsCallerBlocked(const DomCall& call) {
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  return thread && thread->IsBlocked();
}

using SplitTextState = DomRestartOf<SplitTextProgress>;
using ReplaceWholeTextState = DomRestartOf<ReplaceWholeTextProgress>;

DomResult<void> Checked(Status status) { return DomResult<void>::FromStatus(status); }

/// Inserts the new node after the old one, then cuts the old one's text. `state` is null on the first call; a
/// resumed insertion goes on with the state that it left, `nested`.
DomResult<DomText*> FinishSplit(const DomCall& call, SplitTextState* state, SplitTextProgress at,
                                DomRestartState* nested) {
  // Inserts on the first call, or continues an insertion that left a nested state. A resumed call
  // without one goes straight to cutting the text, and a node without a parent is cut with its new
  // half left outside any tree.
  if (at.phase == SplitTextProgress::Phase::Inserting && at.parent && (!state || nested)) {
    EsExportedValue answer;
    const EsCallResult inserted = at.parent->InsertBefore(*at.split, at.next, call, answer, nested);
    if (inserted == EsCallResult::Restart) return DomSuspend(call, state, at, &answer);
    DOM_RETURN_IF_FAILED(DomFromAnswer(inserted, answer));
  }
  // Listeners may have shortened the text meanwhile.
  const WideString text = at.node->GetData();
  // An offset equal to the length is fine and leaves an empty tail. For "hello" split at 2, the
  // tail is a deletion of 3 units at 2 and this node keeps "he".
  if (text.size() < at.offset) return DomExceptionCode::IndexSize;
  // Told as a deletion of the tail, so that a range before the split point stays where it is.
  const DomTextChange tail{DomTextChange::Kind::Delete, at.offset, text.size() - at.offset, 0};
  DOM_RETURN_IF_FAILED(
      Checked(DomCharacterData::SetData(*at.node, WideView(text).substr(0, at.offset), call.Caller(), &tail)));
  // The text is already cut here. Marking the phase as finished makes `ResumeSplitText` return the
  // new node at once instead of inserting and cutting again.
  if (IsCallerBlocked(call)) {
    at.phase = SplitTextProgress::Phase::Finished;
    return DomSuspend(call, state, at);
  }
  return at.split;
}

/// Removes the run's nodes from `at.current` on, all but the node itself unless the new text is empty. A removal
/// whose listeners make the call wait suspends it with `at` where it resumes.
DomResult<void> RemoveWholeTextRun(const DomCall& call, ReplaceWholeTextState*& state, ReplaceWholeTextProgress& at,
                                   DomRestartState* nested) {
  EsExportedValue answer;
  if (nested) {
    // What we were removing, and what comes next, must still be where they were.
    DomNode* still = nullptr;
    // `next` may be null at the end of the run and is then not checked, but `current` must still
    // hang under the remembered parent. Otherwise going on could remove nodes from a place the
    // call never looked at.
    if ((at.next && (at.next->GetParentNode(still) != STATUS_OK || still != at.parent)) ||
        (at.current->GetParentNode(still) != STATUS_OK || still != at.parent))
      return DomFailure::Internal(InternalExceptionIndex::UnexpectedMutation);
    const EsCallResult removed = at.parent->RemoveChild(*at.current, call, answer, nested);
    if (removed == EsCallResult::Restart) return DomSuspend(call, state, at, &answer);
    DOM_RETURN_IF_FAILED(DomFromAnswer(removed, answer));
    at.current = at.next;
  }
  while (at.current) {
    // The successor is found before the removal, because a removed node has lost its siblings.
    // Resetting it to null first is what ends the loop after the last node of the run.
    at.next = nullptr;
    HtmlElement* following = at.current->GetTreeElement() ? at.current->GetTreeElement()->NextSiblingActual() : nullptr;
    if (following && following->IsTextOrGroup())
      DOM_RETURN_IF_FAILED(Checked(at.node->NodeForElement(*following, at.next)));
    // A node without a parent is a run of its own, and there is nothing to remove it from.
    if (at.parent && (at.current != at.node || at.content.empty())) {
      const EsCallResult removed = at.parent->RemoveChild(*at.current, call, answer, nullptr);
      // `at.current` is the node being removed and `at.next` the one after it; the resumed call
      // needs both to finish this removal and move on.
      if (removed == EsCallResult::Restart) return DomSuspend(call, state, at, &answer);
      DOM_RETURN_IF_FAILED(DomFromAnswer(removed, answer));
    }
    at.current = at.next;
  }
  return {};
}

/// The run removed, the new text goes into the node.
DomResult<DomText*> FinishWholeTextReplacement(const DomCall& call, ReplaceWholeTextState* state,
                                               ReplaceWholeTextProgress at, DomRestartState* nested) {
  // In this phase the new text was written before the call was suspended, so there is just the
  // result left to hand over.
  if (at.phase == ReplaceWholeTextProgress::Phase::Replacing) return at.node;
  DOM_RETURN_IF_FAILED(RemoveWholeTextRun(call, state, at, nested));
  // The node itself was removed with the rest of the run, so there is none to return.
  if (at.content.empty()) return static_cast<DomText*>(nullptr);
  DOM_RETURN_IF_FAILED(Checked(DomCharacterData::SetData(*at.node, at.content, call.Caller())));
  if (IsCallerBlocked(call)) {
    // The resumed call returns the node from this phase alone, so the run's positions and the text
    // are dropped from the saved progress.
    at.phase = ReplaceWholeTextProgress::Phase::Replacing;
    at.current = at.next = nullptr;
    at.content.clear();
    return DomSuspend(call, state, at);
  }
  return at.node;
}

}  // namespace

// DOM Level 3 Core §1.4, Text.splitText.
DomResult<DomText*> DomText::splitText(const DomCall& call, double offset) {
  const WideString text = GetData();
  const std::optional<size_t> checked = CheckTextOffset(offset, text.size());
  // Checked before anything is made, so a bad offset leaves no stray node behind.
  if (!checked) return DomExceptionCode::IndexSize;
  SplitTextProgress at{.node = this, .offset = *checked};
  DOM_RETURN_IF_FAILED(Checked(Make(*this, WideView(text).substr(*checked), at.split)));
  DOM_RETURN_IF_FAILED(Checked(GetParentNode(at.parent)));
  // The place for the new node is fixed before any listener runs. At the end of the parent `next`
  // is null, which makes the insertion an append.
  if (at.parent) DOM_RETURN_IF_FAILED(Checked(GetNextSibling(at.next)));
  return FinishSplit(call, nullptr, at, nullptr);
}

DomResult<DomText*> DomText::ResumeSplitText(const DomCall& call, SplitTextState& state) {
  if (state.progress.phase == SplitTextProgress::Phase::Finished) return state.progress.split;
  DomRestartState* nested = state.TakeNested<DomRestartState>();
  return FinishSplit(call, &state, state.progress, nested);
}

// DOM Level 3 Core §1.4, Text.replaceWholeText.
DomResult<DomText*> DomText::replaceWholeText(const DomCall& call, WideView content) {
  // The text is copied, since the view may not outlive a suspended call.
  ReplaceWholeTextProgress at{.node = this, .content = WideString(content)};
  DOM_RETURN_IF_FAILED(Checked(GetParentNode(at.parent)));
  HtmlElement* first = GetTreeElement();
  while (first && first->PrevSiblingActual() && first->PrevSiblingActual()->IsTextOrGroup())
    first = first->PrevSiblingActual();
  // The progress keeps node objects rather than tree elements, so the first element of the run
  // gets its node here. Without a tree element `current` stays null and nothing is removed.
  if (first) DOM_RETURN_IF_FAILED(Checked(NodeForElement(*first, at.current)));
  return FinishWholeTextReplacement(call, nullptr, std::move(at), nullptr);
}

DomResult<DomText*> DomText::ResumeReplaceWholeText(const DomCall& call, ReplaceWholeTextState& state) {
  DomRestartState* nested = state.TakeNested<DomRestartState>();
  return FinishWholeTextReplacement(call, &state, state.progress, nested);
}

// Comments.

Status DomComment::Make(DomNode& owner, WideView text, DomComment*& node) {
  DomNode* made = nullptr;
  RETURN_IF_ERROR(Create(owner, text, ElementType::Comment, false, made));
  node = static_cast<DomComment*>(made);
  return STATUS_OK;
}

Status DomComment::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  return BindNode(std::unique_ptr<DomComment>(new DomComment(owner)), element, runtime, DomPrototype::Comment,
                  "Comment", node);
}

bool DomComment::IsA(DomKind kind) const { return kind == kKind || DomCharacterData::IsA(kind); }

EsGetResult DomComment::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::NodeName) return FoundText(value, u"#comment");
  return DomCharacterData::GetByAtom(atom, value, access);
}

// Processing instructions.

Status DomProcessingInstruction::Make(DomNode& owner, WideView target, WideView data, DomProcessingInstruction*& node) {
  // Skips `Create`, which takes no target, and uses `AdoptNewElement` directly.
  DomNode* made = nullptr;
  RETURN_IF_ERROR(
      AdoptNewElement(owner, DomCreateProcessingInstruction(owner.GetDocumentContext(), target, data), made));
  node = static_cast<DomProcessingInstruction*>(made);
  return STATUS_OK;
}

Status DomProcessingInstruction::MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime,
                                                DomNode*& node) {
  // Bound to the plain `Node` prototype, so scripts do not get the `CharacterData` methods from
  // it.
  return BindNode(std::unique_ptr<DomProcessingInstruction>(new DomProcessingInstruction(owner)), element, runtime,
                  DomPrototype::Node, "ProcessingInstruction", node);
}

bool DomProcessingInstruction::IsA(DomKind kind) const {
  return kind == DomKind::ProcessingInstruction || DomNode::IsA(kind);
}

EsGetResult DomProcessingInstruction::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const HtmlElement* element = GetTreeElement();
  switch (atom) {
    case DomAtom::Target:
    // The node name of a processing instruction is its target. Without a tree element both read as
    // an empty text.
    case DomAtom::NodeName: return FoundText(value, element ? element->GetPiTarget() : WideView());
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent:
      return value ? FoundText(value, element ? GetDomTextContent(*element) : WideString()) : EsGetResult::Found;
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomProcessingInstruction::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Target: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::Data:
    case DomAtom::NodeValue:
    case DomAtom::TextContent: {
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      // Running out of memory is the one failure passed on; another error from `SetData`, such as
      // having no tree element, still reads as done.
      return RanOutOfMemory(DomCharacterData::SetData(*this, *text, DomCallerOf(access))) ? EsPutResult::NoMemory
                                                                                          : EsPutResult::Done;
    }
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

}  // namespace torvi
