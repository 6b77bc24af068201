// focus, blur and click of HTML elements: they move the document's focus and send the events that the user's own
// actions would, but never from inside the element's own handling of the same event.

#include "browsing/frames_document.h"
#include "document/dom_access/dom_form_controls.h"
#include "document/html_element.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/event_thread.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/es_thread.h"
#include "forms/form_elements.h"
#include "layout/interaction/html_document.h"

namespace torvi {
namespace {

/// Form controls whose widget reports its own focus.
bool HasFocusWidget(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Input) || element.IsMatchingType(ElementType::Select) ||
         element.IsMatchingType(ElementType::Keygen) || element.IsMatchingType(ElementType::Textarea);
}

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

HtmlElement* CurrentElement(const HtmlDocument& interaction) {
  HtmlElement* current = interaction.GetCurrentElement();
  return current ? current : interaction.GetHighlightedElement();
}

}  // namespace

EsCallResult DomHTMLElement::focus(const DomCall& call, EsExportedValue& result) {
  FocusState state;
  if (auto done = Prepare(call, result, state)) return *done;
  if (CurrentElement(*state.interaction) == state.element) return EsCallResult::Value;
  if (state.document->Reflow() == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (!state.element->IsFocusable(state.document)) return EsCallResult::Value;
  // The document sends the blur of what loses the focus, and a control's widget reports its own focus.
  if (state.interaction->FocusElement(state.element) && !HasFocusWidget(*state.element))
    state.document->HandleEvent(DomEventType::Focus, *state.element, nullptr, {}, state.thread);
  return EsCallResult::Value;
}

EsCallResult DomHTMLElement::blur(const DomCall& call, EsExportedValue& result) {
  FocusState state;
  if (auto done = Prepare(call, result, state)) return *done;
  if (CurrentElement(*state.interaction) != state.element) return EsCallResult::Value;
  if (const EventThread* focusing = FindEventThread(state.thread, DomEventType::Focus);
      focusing && focusing->GetEvent().GetTargetObject() == state.object)
    return EsCallResult::Value;
  if (state.document->Reflow() == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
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
