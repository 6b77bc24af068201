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

MarkupState* StateOf(const EsExportedValue* restart) {
  EsObject* object = restart ? AsObject(*restart) : nullptr;
  return object ? dynamic_cast<MarkupState*>(DomObject::FromEngineObject(object)) : nullptr;
}

/// Keeps the nested call's state in ours and suspends with ours.
EsCallResult SuspendWith(DomRestartState& state, EsExportedValue& result) {
  state.KeepNested(result);
  return DomCall::Suspend(result, *state.GetEngineObject());
}

bool EqualsIgnoringCase(WideView text, std::string_view word) {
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
  if (const double* number = std::get_if<double>(&value)) return *number != 0 && *number == *number;
  if (const WideString* text = std::get_if<WideString>(&value)) return !text->empty();
  return AsObject(value) != nullptr;
}

/// The parent and the node before which `position` inserts, relative to `node`. False when there is no such place.
bool FindInsertionPoint(DomNode& node, MarkupPosition position, DomNode*& parent, DomNode*& reference, Status& status) {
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
      if (IsOk(status)) status = node.GetNextSibling(reference);
      break;
  }
  return IsOk(status) && parent;
}

}  // namespace

EsPutResult DomHTMLElement::SetMarkup(MarkupPosition position, bool as_text, EsExportedValue& value,
                                      const EsHostAccess& access, const EsExportedValue* restart) {
  MarkupState* state = StateOf(restart);
  if (!state && !AsString(value)) return EsPutResult::NeedString;
  DomRuntime* caller = DomCallerOf(access);
  if (!caller) return EsPutResult::Done;
  // The setter is a call in all but name: it runs removeChild and insertBefore, which may suspend it.
  const EsHostCall host_call{&access.caller, access.receiver, {}, restart};
  const DomCall call(this, host_call);
  EsExportedValue result;
  const EsCallResult outcome =
      ReplaceMarkup(call, position, as_text, state ? WideView() : *AsString(value), state, result);
  switch (outcome) {
    case EsCallResult::Value: return EsPutResult::Done;
    case EsCallResult::Restart: value = result; return EsPutResult::Suspend;
    case EsCallResult::NoMemory: return EsPutResult::NoMemory;
    case EsCallResult::Exception: value = result; return EsPutResult::Exception;
    default: return EsPutResult::NotHandled;
  }
}

EsCallResult DomHTMLElement::ReplaceMarkup(const DomCall& call, MarkupPosition position, bool as_text, WideView text,
                                           DomRestartOf<MarkupProgress>* state, EsExportedValue& result) {
  using Step = MarkupProgress::Step;
  if (!state) {
    DomNode* parent = nullptr;
    DomNode* reference = nullptr;
    Status status = STATUS_OK;
    if (!FindInsertionPoint(*this, position, parent, reference, status))
      return status == STATUS_NO_MEMORY ? EsCallResult::NoMemory : EsCallResult::Error;
    DomRuntime* runtime = call.Caller() ? call.Caller() : GetDomRuntime();
    if (!runtime || !(state = DomObject::BindPlain(std::make_unique<MarkupState>(), *runtime)))
      return EsCallResult::NoMemory;
    const bool removes = position == MarkupPosition::Inner || position == MarkupPosition::Outer;
    state->progress = {removes ? Step::Removing : Step::Inserting, parent, reference, nullptr, WideString(text)};
  }
  MarkupProgress& at = state->progress;
  DomNode& parent = *at.parent;
  DomRestartState* nested = state->TakeNested<DomRestartState>();
  if (at.step == Step::Removing) {
    const EsCallResult removed = position == MarkupPosition::Inner ? RemoveAllChildren(call, result, nested)
                                                                   : parent.RemoveChild(*this, call, result, nested);
    if (removed == EsCallResult::Restart) return SuspendWith(*state, result);
    if (removed != EsCallResult::Value) return removed;
    at.step = Step::Inserting;
    nested = nullptr;
  }
  if (!at.content) {
    const Status status = MakeContent(parent, as_text, at.text, call.Caller(), at.content);
    if (IsError(status)) return status == STATUS_NO_MEMORY ? EsCallResult::NoMemory : EsCallResult::Error;
  }
  const EsCallResult inserted = parent.InsertBefore(*at.content, at.reference, call, result, nested);
  if (inserted == EsCallResult::Restart) return SuspendWith(*state, result);
  return inserted;
}

Status DomHTMLElement::MakeContent(DomNode& parent, bool as_text, WideView text, DomRuntime* caller,
                                   DomNode*& content) {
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
  const HtmlElement* context = parent.GetNodeType() == DomNodeType::Element ? parent.GetTreeElement() : nullptr;
  RETURN_IF_ERROR(ParseFragment(*fragment->GetContainer(), GetDocumentContext(), text, context));
  content = fragment;
  return STATUS_OK;
}

// The natives.

EsCallResult DomHTMLElement::toString(const DomCall& call, EsExportedValue& result) {
  DomObject* object = call.This();
  auto* element = object && object->Is(DomKind::HtmlElement) ? static_cast<DomHTMLElement*>(object) : nullptr;
  const HtmlElement* tree_element = element ? element->GetTreeElement() : nullptr;
  if (!tree_element ||
      !(tree_element->IsMatchingType(ElementType::A) || tree_element->IsMatchingType(ElementType::Area)))
    return DomObjectToString(call, result);
  EsExportedValue href;
  (void)element->ReflectGetString(HtmlAttr::Href, &href);
  result = std::move(href);
  return EsCallResult::Value;
}

EsCallResult DomHTMLElement::InsertAdjacentMarkup(const DomCall& call, EsExportedValue& result,
                                                  AdjacentInsertion what) {
  const bool as_text = what == AdjacentInsertion::Text;
  if (auto* state = call.RestartState<MarkupState>()) {
    auto& element = static_cast<DomHTMLElement&>(*call.This());
    const EsCallResult resumed = element.ReplaceMarkup(call, MarkupPosition::BeforeEnd, as_text, {}, state, result);
    if (resumed == EsCallResult::Restart || resumed == EsCallResult::NoMemory) return resumed;
    result = std::monostate();
    return EsCallResult::Value;
  }
  if (auto refused = DomCheckThis(call, DomKind::HtmlElement, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "ss", result)) return *refused;
  auto& element = static_cast<DomHTMLElement&>(*call.This());
  const std::optional<MarkupPosition> position = ParsePosition(*AsString(call.Argument(0)));
  if (!position) return EsCallResult::Value;
  const EsCallResult outcome =
      element.ReplaceMarkup(call, *position, as_text, *AsString(call.Argument(1)), nullptr, result);
  if (outcome == EsCallResult::Restart || outcome == EsCallResult::NoMemory) return outcome;
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult DomHTMLElement::insertAdjacentElement(const DomCall& call, EsExportedValue& result) {
  if (auto* state = call.RestartState<DomRestartOf<InsertBeforeProgress>>()) {
    const InsertBeforeProgress& at = state->progress;
    return at.parent->InsertBefore(*at.child, at.reference, call, result, state);
  }
  if (call.IsRestart()) return DomRefuseArguments(call, {}, result);
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "so", result)) return *refused;
  DomObject* argument = DomObject::FromEngineObject(AsObject(call.Argument(1)));
  if (!argument || !argument->Is(DomKind::Node))
    return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  auto& node = static_cast<DomNode&>(*call.This());
  auto& inserted = static_cast<DomNode&>(*argument);
  const std::optional<MarkupPosition> position = ParsePosition(*AsString(call.Argument(0)));
  if (!position) return EsCallResult::Value;
  DomNode* parent = nullptr;
  DomNode* reference = nullptr;
  Status status = STATUS_OK;
  if (!FindInsertionPoint(node, *position, parent, reference, status)) {
    if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    return node.CallThrowInternalException(InternalExceptionIndex::WrongThis, result);
  }
  return parent->InsertBefore(inserted, reference, call, result, nullptr);
}

EsCallResult DomHTMLElement::removeNode(const DomCall& call, EsExportedValue& result) {
  using Step = RemoveNodeProgress::Step;
  RemoveNodeState* state = call.RestartState<RemoveNodeState>();
  if (!state) {
    if (auto refused = DomCheckThis(call, DomKind::HtmlElement, result)) return *refused;
    auto& element = static_cast<DomHTMLElement&>(*call.This());
    DomNode* parent = nullptr;
    if (RanOutOfMemory(element.GetParentNode(parent))) return EsCallResult::NoMemory;
    if (!parent) return EsCallResult::Value;
    DomRuntime* runtime = call.Caller() ? call.Caller() : element.GetDomRuntime();
    if (!runtime || !(state = DomObject::BindPlain(std::make_unique<RemoveNodeState>(), *runtime)))
      return EsCallResult::NoMemory;
    // Any value counts by its truth, as a condition would take it.
    const bool whole = call.Count() > 0 && Truthy(call.Argument(0));
    state->progress = {whole ? Step::RemovingElement : Step::MovingChildren, parent, &element, nullptr};
  }
  RemoveNodeProgress& at = state->progress;
  DomNode& parent = *at.parent;
  DomNode& element = *at.element;
  DomRestartState* nested = state->TakeNested<DomRestartState>();
  while (at.step == Step::MovingChildren) {
    DomNode* child = nullptr;
    if (!nested) {
      if (RanOutOfMemory(element.GetFirstChild(child))) return EsCallResult::NoMemory;
      if (!child) {
        at.step = Step::RemovingElement;
        break;
      }
      at.child = child;
    }
    const EsCallResult moved = parent.InsertBefore(*at.child, &element, call, result, nested);
    nested = nullptr;
    if (moved == EsCallResult::Restart) return SuspendWith(*state, result);
    if (moved != EsCallResult::Value) return moved;
  }
  const EsCallResult removed = parent.RemoveChild(element, call, result, nested);
  if (removed == EsCallResult::Restart) return SuspendWith(*state, result);
  return removed;
}

}  // namespace torvi
