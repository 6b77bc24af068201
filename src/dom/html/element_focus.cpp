// focus, blur and click of HTML elements, and the document's setFocus and getCurrentFocusedObject: they move the
// document's focus and send the events that the user's own actions would, but never from inside the element's own
// handling of the same event.

#include "document/document_events.h"
#include "document/document_parts.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/event_thread.h"
#include "dom/html/document_focus.h"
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
  DocumentParts* document = nullptr;
  HtmlDocument* interaction = nullptr;
  EsThread* thread = nullptr;
};

/// False where the method does nothing: for an element out of its tree, or one of no shown page when it asks for one.
bool Prepare(DomHTMLElement& object, const DomCall& call, FocusState& state, bool needs_interaction = true) {
  state.object = &object;
  state.element = object.GetTreeElement();
  state.document = DomEnvironment::DocumentPartsOf(object);
  state.interaction = state.document ? state.document->GetHtmlDocument() : nullptr;
  if (!state.element || (needs_interaction && !state.interaction)) return false;
  state.thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  return true;
}

/// Lends the calling script's thread to the focus and blur events of a move that the script makes.
class FocusingThreadScope {
 public:
  explicit FocusingThreadScope(const FocusState& state)
      : events_(state.document->GetEvents()), previous_(events_.GetFocusingThread()) {
    events_.SetFocusingThread(state.thread);
  }
  ~FocusingThreadScope() { events_.SetFocusingThread(previous_); }
  FocusingThreadScope(const FocusingThreadScope&) = delete;
  FocusingThreadScope& operator=(const FocusingThreadScope&) = delete;

 private:
  DocumentEvents& events_;
  EsThread* previous_;
};

HtmlElement* CurrentElement(const HtmlDocument& interaction) {
  HtmlElement* current = interaction.GetCurrentElement();
  return current ? current : interaction.GetHighlightedElement();
}

/// Gives `state.element` the focus; false when the element cannot take it. The layout is brought up to date first,
/// and a layout that cannot be leaves the focus to what the last one shows.
DomResult<bool> MoveFocus(const FocusState& state) {
  if (CurrentElement(*state.interaction) == state.element) return true;
  DOM_RETURN_IF_FAILED(DomOnlyMemory(state.document->Reflow(), DomPassOver::Refinement));
  if (!state.element->IsFocusable(state.document)) return false;
  // The document sends the blur of what loses the focus and the focus of what takes it, a control's through its
  // widget.
  const FocusingThreadScope scope(state);
  state.interaction->FocusElement(state.element);
  return true;
}

/// The parts and interaction state of the document that a document method was called on, when it is the
/// one shown.
bool PrepareShown(const DomDocument& document, const DomCall& call, FocusState& state) {
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment || !document.IsEnvironmentDocument()) return false;
  state.document = environment->GetDocumentParts();
  state.interaction = state.document ? state.document->GetHtmlDocument() : nullptr;
  state.thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  return state.interaction != nullptr;
}

}  // namespace

DomResult<void> DomHTMLElement::focus(const DomCall& call) {
  FocusState state;
  if (!Prepare(*this, call, state)) return {};
  DOM_RETURN_IF_FAILED(MoveFocus(state));
  return {};
}

DomResult<void> DomDocumentSetFocus(DomDocument& document, const DomCall& call, EsObject& target) {
  DomObject* object = DomObject::FromEngineObject(&target);
  FocusState state;
  // An SVG element instance stands for its element of the use's copy, which takes the focus where it is drawn.
  state.element = object && (object->Is(DomKind::Node) || object->Is(DomKind::NodeLike))
                      ? static_cast<DomNode*>(object)->GetTreeElement()
                      : nullptr;
  if (!state.element) return DomExceptionCode::NotSupported;
  if (!PrepareShown(document, call, state)) return {};
  DomResult<bool> moved = MoveFocus(state);
  if (!moved.ok()) return moved.failure();
  if (!moved.value()) return DomExceptionCode::NotSupported;
  return {};
}

DomResult<EsExportedValue> DomDocumentGetCurrentFocusedObject(DomDocument& document, const DomCall& call) {
  FocusState state;
  if (!PrepareShown(document, call, state)) return EsExportedValue();
  HtmlElement* focused = CurrentElement(*state.interaction);
  if (!focused) return EsExportedValue(document.GetEngineObject());
  DomNode* node = nullptr;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(document.GetEnvironment()->GetNodeObject(*focused, node)));
  return node && node->GetEngineObject() ? EsExportedValue(node->GetEngineObject()) : EsExportedValue(nullptr);
}

DomResult<void> DomHTMLElement::blur(const DomCall& call) {
  FocusState state;
  if (!Prepare(*this, call, state)) return {};
  if (CurrentElement(*state.interaction) != state.element) return {};
  if (const EventThread* focusing = FindEventThread(state.thread, DomEventType::Focus);
      focusing && focusing->GetEvent().GetTargetObject() == state.object)
    return {};
  DOM_RETURN_IF_FAILED(DomOnlyMemory(state.document->Reflow(), DomPassOver::Refinement));
  const FocusingThreadScope scope(state);
  state.interaction->ClearHighlight();
  return {};
}

DomResult<void> DomHTMLElement::click(const DomCall& call) {
  FocusState state;
  if (!Prepare(*this, call, state, false)) return {};
  if (const EventThread* clicking = FindEventThread(state.thread, DomEventType::Click);
      clicking && TargetsWithin(*clicking, *state.element))
    return {};
  if (ElementIsInput(*state.element, {InputType::Checkbox, InputType::Radio})) {
    const DocumentContext context = GetDocumentContext();
    const bool checked = DomIsChecked(*state.element);
    if (ElementIsInput(*state.element, {InputType::Checkbox}) || !checked)
      DomSetChecked(*state.element, context, !checked);
  }
  if (state.document)
    state.document->GetEvents().HandleEvent(DomEventType::Click, *state.element, nullptr, {}, state.thread);
  return {};
}

}  // namespace torvi
