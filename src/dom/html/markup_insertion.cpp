// innerHTML and its relatives, the insertAdjacent methods and removeNode: each is made of the node operations, so
// that listeners and collections see ordinary insertions and removals, and each waits and resumes with them.

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "foundation/strings/wide_string.h"

namespace torvi {
namespace {

using MarkupState = DomRestartOf<MarkupProgress>;
using RemoveNodeState = DomRestartOf<RemoveNodeProgress>;

// Null means that the call starts afresh: there is no restart value, it is not an object, or the
// object behind it is not a MarkupState. The dynamic_cast makes the last case a null instead of a
// misread state.
MarkupState* StateOf(const EsExportedValue* restart) {
  EsObject* object = restart ? AsObject(*restart) : nullptr;
  return object ? dynamic_cast<MarkupState*>(DomObject::FromEngineObject(object)) : nullptr;
}

/// Keeps the nested call's state in ours and suspends with ours.
EsCallResult SuspendWith(DomRestartState& state, EsExportedValue& result) {
  // Must come before Suspend, which is given the same result: at this point result still holds the
  // nested call's state, and ours takes its place there. On resumption TakeNested hands the kept
  // state back to the step that was waiting.
  state.KeepNested(result);
  return DomCall::Suspend(result, *state.GetEngineObject());
}

// Folds A to Z and nothing else, so the outcome does not depend on a locale. "BeforeEnd" equals
// "beforeend", as 'B' (66) becomes 'b' (98).
bool EqualsIgnoringCase(WideView text, std::string_view word) {
  // Equal lengths also keep word[i] within range in the loop below.
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    char16_t w = static_cast<char16_t>(word[i]);
    if (w >= 'A' && w <= 'Z') w = static_cast<char16_t>(w - 'A' + 'a');
    if (c != w) return false;
  }
  return true;
}

// Scripts can name these four places; Inner and Outer come from the markup setters and have no
// word here. Nothing is trimmed, so " beforeend", ten characters against nine, is no match.
std::optional<MarkupPosition> ParsePosition(WideView text) {
  constexpr std::pair<std::string_view, MarkupPosition> kPositions[] = {
      {"beforebegin", MarkupPosition::BeforeBegin},
      {"afterbegin", MarkupPosition::AfterBegin},
      {"beforeend", MarkupPosition::BeforeEnd},
      {"afterend", MarkupPosition::AfterEnd},
  };
  for (const auto& [name, position] : kPositions)
    if (EqualsIgnoringCase(text, name)) return position;
  return std::nullopt;
}

bool Truthy(const EsExportedValue& value) {
  if (const bool* on = std::get_if<bool>(&value)) return *on;
  // The comparison of the number with itself is false for NaN alone, which counts as false just as
  // zero does.
  if (const double* number = std::get_if<double>(&value)) return *number != 0 && *number == *number;
  if (const WideString* text = std::get_if<WideString>(&value)) return !text->empty();
  // What is left is true if it is an object. Undefined and null are false, while the string "0"
  // was already true above because it is not empty.
  return AsObject(value) != nullptr;
}

/// The parent and the node before which `position` inserts, relative to `node`. False when there is no such place.
bool FindInsertionPoint(DomNode& node, MarkupPosition position, DomNode*& parent, DomNode*& reference, Status& status) {
  // A null reference means insertion at the end of the parent. Take P with children A, B and C:
  // "beforebegin" on B gives parent P and reference B, "afterend" on B gives P and C, and
  // "afterend" on C gives P and null.
  parent = reference = nullptr;
  switch (position) {
    case MarkupPosition::Inner:
    case MarkupPosition::BeforeEnd: parent = &node; break;
    case MarkupPosition::AfterBegin:
      parent = &node;
      status = node.GetFirstChild(reference);
      break;
    case MarkupPosition::BeforeBegin:
      status = node.GetParentNode(parent);
      reference = &node;
      break;
    case MarkupPosition::Outer:
    case MarkupPosition::AfterEnd:
      status = node.GetParentNode(parent);
      // Asked only if the parent was found without error, so that a failure there is not
      // overwritten. For Outer the sibling must be read now, while the node still stands in its
      // place; after the removal it could no longer be asked for its old neighbour.
      if (IsOk(status)) status = node.GetNextSibling(reference);
      break;
  }
  // A detached node gives false with an OK status, so a caller that must tell this from a failure
  // has to look at status as well.
  return IsOk(status) && parent;
}

}  // namespace

// Runs a property write through ReplaceMarkup. `value` works in both directions: it brings the
// text in, and carries the restart state or the exception out.
EsPutResult DomHTMLElement::SetMarkup(MarkupPosition position, bool as_text, EsExportedValue& value,
                                      const EsHostAccess& access, const EsExportedValue* restart) {
  MarkupState* state = StateOf(restart);
  // A resumed write skips this test, because its text is already kept in the state and `value` no
  // longer matters.
  if (!state && !AsString(value)) return EsPutResult::NeedString;
  DomRuntime* caller = DomCallerOf(access);
  if (!caller) return EsPutResult::Done;
  // The setter is a call in all but name: it runs removeChild and insertBefore, which may suspend it.
  const EsHostCall host_call{&access.caller, access.receiver, {}, restart};
  const DomCall call(this, host_call);
  EsExportedValue result;
  // On resumption the text passed is empty; ReplaceMarkup reads that parameter only when it has to
  // create a state.
  const EsCallResult outcome =
      ReplaceMarkup(call, position, as_text, state ? WideView() : *AsString(value), state, result);
  // A finished write drops `result`, the value of the insertion, since an assignment has no use
  // for it. Restart and Exception must pass it on through `value`.
  switch (outcome) {
    case EsCallResult::Value: return EsPutResult::Done;
    case EsCallResult::Restart: value = result; return EsPutResult::Suspend;
    case EsCallResult::NoMemory: return EsPutResult::NoMemory;
    case EsCallResult::Exception: value = result; return EsPutResult::Exception;
    default: return EsPutResult::NotHandled;
  }
}

// Works in steps recorded in the state: remove the old nodes if the position asks for it, make the
// new content, insert it. A first call creates the state; a resumed one goes straight to the step
// that waited. The position is still read while removing, so a resumed Inner or Outer write must
// be given the same position again.
EsCallResult DomHTMLElement::ReplaceMarkup(const DomCall& call, MarkupPosition position, bool as_text, WideView text,
                                           DomRestartOf<MarkupProgress>* state, EsExportedValue& result) {
  using Step = MarkupProgress::Step;
  if (!state) {
    DomNode* parent = nullptr;
    DomNode* reference = nullptr;
    Status status = STATUS_OK;
    if (!FindInsertionPoint(*this, position, parent, reference, status)) return DomFailedAnswer(status);
    // The state is bound in the calling script's runtime, or in the element's own if there is no
    // caller.
    DomRuntime* runtime = call.Caller() ? call.Caller() : GetDomRuntime();
    if (!runtime || !(state = DomObject::BindPlain(std::make_unique<MarkupState>(), *runtime)))
      return EsCallResult::NoMemory;
    // Inner and Outer replace something and begin with a removal; the four adjacent positions
    // begin with the insertion. The progress copies the text into a WideString, because the view
    // it came from need not outlast a suspension.
    const bool removes = position == MarkupPosition::Inner || position == MarkupPosition::Outer;
    state->progress = {removes ? Step::Removing : Step::Inserting, parent, reference, nullptr, WideString(text)};
  }
  MarkupProgress& at = state->progress;
  DomNode& parent = *at.parent;
  DomRestartState* nested = state->TakeNested<DomRestartState>();
  if (at.step == Step::Removing) {
    // For Inner the parent is this element and its children go; otherwise this element itself is
    // taken out of its parent.
    const EsCallResult removed = position == MarkupPosition::Inner ? RemoveAllChildren(call, result, nested)
                                                                   : parent.RemoveChild(*this, call, result, nested);
    if (removed == EsCallResult::Restart) return SuspendWith(*state, result);
    if (removed != EsCallResult::Value) return removed;
    // Recorded before the insertion starts, so that a wait during the insertion does not lead to a
    // second removal on resumption.
    at.step = Step::Inserting;
    // The nested state belonged to the removal, which is finished; InsertBefore below must begin
    // as a new call.
    nested = nullptr;
  }
  // Made once per write. When the insertion resumes, the content is already there and has to be
  // the same node that the waiting InsertBefore was given. Parsing the text again would produce a
  // second set of nodes.
  if (!at.content) {
    const Status status = MakeContent(parent, as_text, at.text, call.Caller(), at.content);
    if (IsError(status)) return DomFailedAnswer(status);
  }
  // A nested state is passed on here only if this very insertion was the step that waited; in
  // other cases it is null.
  const EsCallResult inserted = parent.InsertBefore(*at.content, at.reference, call, result, nested);
  if (inserted == EsCallResult::Restart) return SuspendWith(*state, result);
  return inserted;
}

// Produces a single node to insert: a text node, or a fragment that holds the parsed markup.
Status DomHTMLElement::MakeContent(DomNode& parent, bool as_text, WideView text, DomRuntime* caller,
                                   DomNode*& content) {
  // The text becomes the node's data as it stands; characters such as '<' and '&' are not parsed.
  if (as_text) {
    DomText* node = nullptr;
    RETURN_IF_ERROR(DomText::Make(*this, text, node));
    content = node;
    return STATUS_OK;
  }
  DomDocumentFragment* fragment = nullptr;
  RETURN_IF_ERROR(DomDocumentFragment::Make(*this, nullptr, fragment));
  DomEnvironment* environment = GetEnvironment();
  if (!environment || !fragment->GetContainer()) return STATUS_ERROR;
  DomEnvironmentScope scope(*environment, caller);
  scope.SetOwnerDocument(GetOwnerDocument());
  // The context is the node that will receive the content, which for Outer, BeforeBegin and
  // AfterEnd is the parent of this element and not the element itself. A parent that is not an
  // element, such as a document, gives no context.
  const HtmlElement* context = parent.GetNodeType() == DomNodeType::Element ? parent.GetTreeElement() : nullptr;
  RETURN_IF_ERROR(ParseFragment(*fragment->GetContainer(), GetDocumentContext(), text, context));
  // Set after parsing has succeeded, so a failure leaves the caller's content null and no
  // half-filled fragment is taken for a finished one.
  content = fragment;
  return STATUS_OK;
}

// The natives.

DomResult<EsExportedValue> DomHTMLElement::toString(DomIfKind<DomHTMLElement> element, const DomCall& call) {
  const HtmlElement* tree_element = element.object ? element.object->GetTreeElement() : nullptr;
  if (!tree_element ||
      !(tree_element->IsMatchingType(ElementType::A) || tree_element->IsMatchingType(ElementType::Area))) {
    EsExportedValue text;
    DOM_RETURN_IF_FAILED(DomFromAnswer(DomObjectToString(call, text), text));
    return text;
  }
  EsExportedValue href;
  (void)element.object->ReflectGetString(HtmlAttr::Href, &href);
  return href;
}

namespace {

/// What insertAdjacentHTML and insertAdjacentText answer: out of memory, a wait for listeners, or else undefined
/// however the write went.
DomResult<void> AdjacentAnswer(EsCallResult outcome, EsExportedValue& value) {
  if (outcome == EsCallResult::Restart || outcome == EsCallResult::NoMemory) return DomFromAnswer(outcome, value);
  return {};
}

}  // namespace

// Starts the call with no state, so ReplaceMarkup creates one. A wait is not taken up here but in
// the matching Resume function.
DomResult<void> DomHTMLElement::InsertAdjacent(const DomCall& call, WideView where, WideView content, bool as_text) {
  const std::optional<MarkupPosition> position = ParsePosition(where);
  // An unknown position word is ignored: the script gets undefined and no exception.
  if (!position) return {};
  EsExportedValue value;
  const EsCallResult outcome = ReplaceMarkup(call, *position, as_text, content, nullptr, value);
  return AdjacentAnswer(outcome, value);
}

DomResult<void> DomHTMLElement::insertAdjacentHTML(const DomCall& call, WideView where, WideView markup) {
  return InsertAdjacent(call, where, markup, false);
}

DomResult<void> DomHTMLElement::insertAdjacentText(const DomCall& call, WideView where, WideView text) {
  return InsertAdjacent(call, where, text, true);
}

DomResult<void> DomHTMLElement::ResumeInsertAdjacentHTML(const DomCall& call, DomRestartOf<MarkupProgress>& state) {
  EsExportedValue value;
  // The position, the flag and the empty text are not read on this path. An adjacent insertion
  // starts at the Inserting step, and it can first wait inside InsertBefore, after the content has
  // been made and kept in the state.
  const EsCallResult outcome = ReplaceMarkup(call, MarkupPosition::BeforeEnd, false, {}, &state, value);
  return AdjacentAnswer(outcome, value);
}

DomResult<void> DomHTMLElement::ResumeInsertAdjacentText(const DomCall& call, DomRestartOf<MarkupProgress>& state) {
  EsExportedValue value;
  const EsCallResult outcome = ReplaceMarkup(call, MarkupPosition::BeforeEnd, true, {}, &state, value);
  return AdjacentAnswer(outcome, value);
}

DomResult<EsExportedValue> DomInsertAdjacentElement(DomNode& node, const DomCall& call, WideView where,
                                                    EsObject& object) {
  DomObject* argument = DomObject::FromEngineObject(&object);
  // The kind test is what makes the static_cast below valid. It precedes the parsing of the
  // position, so an argument that is not a node raises an exception even when the position word is
  // unknown.
  if (!argument || !argument->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  auto& inserted = static_cast<DomNode&>(*argument);
  const std::optional<MarkupPosition> position = ParsePosition(where);
  if (!position) return EsExportedValue();
  DomNode* parent = nullptr;
  DomNode* reference = nullptr;
  Status status = STATUS_OK;
  // Out of memory is reported as such; a node without a parent, as well as other failed statuses,
  // gives the WrongThis exception.
  if (!FindInsertionPoint(node, *position, parent, reference, status)) {
    if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
    return DomFailure::Internal(InternalExceptionIndex::WrongThis);
  }
  // insertBefore keeps its own restart state, so this function needs none: its binding names
  // DomNode::ResumeInsertBefore, and the position is not worked out a second time.
  DomResult<DomNode*> answer = parent->insertBefore(call, inserted, reference);
  if (!answer.ok()) return answer.failure();
  return dom_binding::Export(answer.value());
}

namespace {

/// Moves the element's children before it one by one, or takes it whole, and then removes it; each step may wait for
/// listeners, and the call resumes with the state.
EsCallResult RunRemoveNode(const DomCall& call, RemoveNodeState* state, EsExportedValue& result) {
  using Step = RemoveNodeProgress::Step;
  RemoveNodeProgress& at = state->progress;
  DomNode& parent = *at.parent;
  DomNode& element = *at.element;
  DomRestartState* nested = state->TakeNested<DomRestartState>();
  // With children A, B and C of E, the parent's list goes from E to A E, A B E and A B C E, after
  // which E is removed. Inserting before E each time keeps the order of the children.
  while (at.step == Step::MovingChildren) {
    DomNode* child = nullptr;
    // After a wait the nested state belongs to the move of at.child, so that move is finished
    // first. Otherwise the first child is taken anew each round; the previous one has left the
    // element by then, which is how the loop advances.
    if (!nested) {
      if (RanOutOfMemory(element.GetFirstChild(child))) return EsCallResult::NoMemory;
      if (!child) {
        // Recorded so that a wait during the final removal resumes there and does not enter the
        // loop again.
        at.step = Step::RemovingElement;
        break;
      }
      at.child = child;
    }
    const EsCallResult moved = parent.InsertBefore(*at.child, &element, call, result, nested);
    // Used up by one InsertBefore; the next child must start as a new call.
    nested = nullptr;
    if (moved == EsCallResult::Restart) return SuspendWith(*state, result);
    if (moved != EsCallResult::Value) return moved;
  }
  // Here nested is non-null only when the call resumes in the removal itself, because the loop
  // clears whatever it used.
  const EsCallResult removed = parent.RemoveChild(element, call, result, nested);
  if (removed == EsCallResult::Restart) return SuspendWith(*state, result);
  return removed;
}

}  // namespace

namespace {

/// The call's value is the removal's: the element taken out.
DomResult<EsExportedValue> RemoveNodeAnswer(EsCallResult answer, EsExportedValue& value) {
  // Any other answer becomes a DomFailure, and that includes Restart: a wait for listeners travels
  // the same way as an error, with the state in `value`.
  if (answer == EsCallResult::Value) return std::move(value);
  return DomFailure::FromAnswer(answer, std::move(value));
}

}  // namespace

// A true `deep` takes the element out with its children; a false or absent one leaves the children
// in its place. The choice is stored as the first step, so ResumeRemoveNode does not need the
// argument.
DomResult<EsExportedValue> DomHTMLElement::removeNode(const DomCall& call, const EsExportedValue& deep) {
  using Step = RemoveNodeProgress::Step;
  DomNode* parent = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(GetParentNode(parent)));
  // Without a parent there is nothing to take the element from; its children stay where they are,
  // even when `deep` is false.
  if (!parent) return EsExportedValue();
  DomRuntime* runtime = call.Caller() ? call.Caller() : GetDomRuntime();
  // Created even if no listener makes the call wait, because RunRemoveNode takes its parent,
  // element and step from the state alone.
  RemoveNodeState* state = runtime ? DomObject::BindPlain(std::make_unique<RemoveNodeState>(), *runtime) : nullptr;
  if (!state) return DomFailure::NoMemory();
  // Any value counts by its truth, as a condition would take it.
  state->progress = {Truthy(deep) ? Step::RemovingElement : Step::MovingChildren, parent, this, nullptr};
  EsExportedValue value;
  const EsCallResult answer = RunRemoveNode(call, state, value);
  return RemoveNodeAnswer(answer, value);
}

DomResult<EsExportedValue> DomHTMLElement::ResumeRemoveNode(const DomCall& call,
                                                            DomRestartOf<RemoveNodeProgress>& state) {
  EsExportedValue value;
  const EsCallResult answer = RunRemoveNode(call, &state, value);
  return RemoveNodeAnswer(answer, value);
}

}  // namespace torvi
