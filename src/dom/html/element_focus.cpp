// focus, blur and click of HTML elements, and the document's setFocus and getCurrentFocusedObject: they move the
// document's focus and send the events that the user's own actions would, but never from inside the element's own
// handling of the same event.

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/event_thread.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/es_thread.h"
#include "forms/dom_form_controls.h"
#include "forms/form_elements.h"
#include "layout/interaction/html_document.h"

namespace torvi {
namespace {

/// The event thread among the running thread and those it interrupted that handles an event of the type.
const EventThread* FindEventThread(EsThread* thread, DomEventType type) {
  for (; thread; thread = thread->GetInterruptedThread())
    if (thread->GetType() == EsThread::Kind::Event) {
      const auto* event_thread = dynamic_cast<const EventThread*>(thread);
      if (event_thread && event_thread->GetInfo().event_type == type) return event_thread;
    }
  return nullptr;
}

/// Whether the event that `thread` handles was aimed at `element` or below it.
bool TargetsWithin(const EventThread& thread, const HtmlElement& element) {
  DomObject* target = thread.GetEvent().GetTargetObject();
  auto* node = target && target->Is(DomKind::Node) ? static_cast<DomNode*>(target) : nullptr;
  const HtmlElement* tree_target = node ? node->GetTreeElement() : nullptr;
  return tree_target && (tree_target == &element || element.IsAncestorOf(tree_target));
}

struct FocusState {
  DomHTMLElement* object = nullptr;
  HtmlElement* element = nullptr;
  FramesDocument* document = nullptr;
  HtmlDocument* interaction = nullptr;
  EsThread* thread = nullptr;
};

std::optional<EsCallResult> Prepare(const DomCall& call, EsExportedValue& result, FocusState& state,
                                    bool needs_interaction = true) {
  if (auto refused = DomCheckThis(call, DomKind::HtmlElement, result)) return refused;
  result = std::monostate();
  state.object = static_cast<DomHTMLElement*>(call.This());
  state.element = state.object->GetTreeElement();
  state.document = state.object->GetFramesDocument();
  state.interaction = state.document ? state.document->GetHtmlDocument() : nullptr;
  if (!state.element || (needs_interaction && !state.interaction)) return EsCallResult::Value;
  state.thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  return std::nullopt;
}

/// Lends the calling script's thread to the focus and blur events of a move that the script makes.
class FocusingThreadScope {
 public:
  explicit FocusingThreadScope(const FocusState& state)
      : document_(*state.document), previous_(document_.GetFocusingThread()) {
    document_.SetFocusingThread(state.thread);
  }
  ~FocusingThreadScope() { document_.SetFocusingThread(previous_); }
  FocusingThreadScope(const FocusingThreadScope&) = delete;
  FocusingThreadScope& operator=(const FocusingThreadScope&) = delete;

 private:
  FramesDocument& document_;
  EsThread* previous_;
};

HtmlElement* CurrentElement(const HtmlDocument& interaction) {
  HtmlElement* current = interaction.GetCurrentElement();
  return current ? current : interaction.GetHighlightedElement();
}

/// Gives `state.element` the focus; nothing when the element cannot take it.
std::optional<EsCallResult> MoveFocus(const FocusState& state) {
  if (CurrentElement(*state.interaction) == state.element) return EsCallResult::Value;
  if (RanOutOfMemory(state.document->Reflow())) return EsCallResult::NoMemory;
  if (!state.element->IsFocusable(state.document)) return std::nullopt;
  // The document sends the blur of what loses the focus and the focus of what takes it, a control's through its
  // widget.
  const FocusingThreadScope scope(state);
  state.interaction->FocusElement(state.element);
  return EsCallResult::Value;
}

/// The frames document and interaction state of the document that a document method was called on, when it is the
/// one shown.
bool PrepareShown(const DomCall& call, FocusState& state) {
  const auto& document = static_cast<const DomDocument&>(*call.This());
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment || !document.IsEnvironmentDocument()) return false;
  state.document = environment->GetFramesDocument();
  state.interaction = state.document ? state.document->GetHtmlDocument() : nullptr;
  state.thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  return state.interaction != nullptr;
}

}  // namespace

EsCallResult DomHTMLElement::focus(const DomCall& call, EsExportedValue& result) {
  FocusState state;
  if (auto done = Prepare(call, result, state)) return *done;
  return MoveFocus(state).value_or(EsCallResult::Value);
}

EsCallResult DomDocument::setFocus(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Document, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "o", result)) return *refused;
  DomObject* object = DomObject::FromEngineObject(std::get<EsObject*>(call.Argument(0)));
  FocusState state;
  // An SVG element instance stands for its element of the use's copy, which takes the focus where it is drawn.
  state.element = object && (object->Is(DomKind::Node) || object->Is(DomKind::NodeLike))
                      ? static_cast<DomNode*>(object)->GetTreeElement()
                      : nullptr;
  if (!state.element) return call.This()->CallThrowDomException(DomExceptionCode::NotSupported, result);
  result = std::monostate();
  if (!PrepareShown(call, state)) return EsCallResult::Value;
  if (std::optional<EsCallResult> moved = MoveFocus(state)) return *moved;
  return call.This()->CallThrowDomException(DomExceptionCode::NotSupported, result);
}

EsCallResult DomDocument::getCurrentFocusedObject(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Document, result)) return *refused;
  result = std::monostate();
  FocusState state;
  if (!PrepareShown(call, state)) return EsCallResult::Value;
  auto& document = static_cast<DomDocument&>(*call.This());
  HtmlElement* focused = CurrentElement(*state.interaction);
  if (!focused) {
    result = document.GetEngineObject();
    return EsCallResult::Value;
  }
  DomNode* node = nullptr;
  if (RanOutOfMemory(document.GetEnvironment()->GetNodeObject(*focused, node))) return EsCallResult::NoMemory;
  result = node && node->GetEngineObject() ? EsExportedValue(node->GetEngineObject()) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

EsCallResult DomHTMLElement::blur(const DomCall& call, EsExportedValue& result) {
  FocusState state;
  if (auto done = Prepare(call, result, state)) return *done;
  if (CurrentElement(*state.interaction) != state.element) return EsCallResult::Value;
  if (const EventThread* focusing = FindEventThread(state.thread, DomEventType::Focus);
      focusing && focusing->GetEvent().GetTargetObject() == state.object)
    return EsCallResult::Value;
  if (RanOutOfMemory(state.document->Reflow())) return EsCallResult::NoMemory;
  const FocusingThreadScope scope(state);
  state.interaction->ClearHighlight();
  return EsCallResult::Value;
}

EsCallResult DomHTMLElement::click(const DomCall& call, EsExportedValue& result) {
  FocusState state;
  if (auto done = Prepare(call, result, state, false)) return *done;
  if (const EventThread* clicking = FindEventThread(state.thread, DomEventType::Click);
      clicking && TargetsWithin(*clicking, *state.element))
    return EsCallResult::Value;
  if (ElementIsInput(*state.element, {InputType::Checkbox, InputType::Radio})) {
    const DocumentContext context = state.object->GetDocumentContext();
    const bool checked = DomIsChecked(*state.element);
    if (ElementIsInput(*state.element, {InputType::Checkbox}) || !checked)
      DomSetChecked(*state.element, context, !checked);
  }
  if (state.document) state.document->HandleEvent(DomEventType::Click, *state.element, nullptr, {}, state.thread);
  return EsCallResult::Value;
}

}  // namespace torvi
