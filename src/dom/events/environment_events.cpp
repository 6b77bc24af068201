// The entry of engine events into a document's scripts, and the tree's notices to those who watch it.

#include "dom/events/environment_events.h"

#include "document/document_context.h"
#include "document/document_parts.h"
#include "document/document_profile.h"
#include "document/dom_access/dom_nodes.h"
#include "document/event_type_table.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "document/tree/element_range.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_path.h"
#include "dom/events/event_thread.h"
#include "dom/events/ui_events.h"
#include "dom/events/xml_events.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/script_scheduler.h"
#include "dom/userjs/user_js_manager.h"
#include "forms/document_forms.h"

namespace torvi {
namespace {

// Asking for the listeners changes nothing, though the objects' accessor is not const.
DomEventTarget* ListenersOf(const DomObject* object) {
  // The result is null for a null object and for one that has no event target yet, so callers test
  // it before use.
  return object ? const_cast<DomObject*>(object)->GetEventTarget() : nullptr;
}

/// The events that stand for the same action as another, and must take the same road lest they overtake it.
DomEventType PartnerOf(DomEventType type) {
  switch (type) {
    case DomEventType::MouseUp: return DomEventType::MouseDown;
    case DomEventType::KeyUp: return DomEventType::KeyDown;
    default: return DomEventType::None;
  }
}

// HandleEvent calls itself with the follow-up type. None of the types returned here has a
// follow-up of its own, so that recursion ends after one step.
DomEventType FollowUpOf(DomEventType type) {
  switch (type) {
    case DomEventType::Load: return DomEventType::ReadyStateChange;
    case DomEventType::Focus: return DomEventType::DomFocusIn;
    case DomEventType::Blur: return DomEventType::DomFocusOut;
    default: return DomEventType::None;
  }
}

bool IsQueued(Status status) { return status == STATUS_SCRIPT_QUEUED; }

}  // namespace

// Handlers written on these elements are kept on the window. Body always qualifies for a
// window-level type, a frameset only when its parent is not a frameset: in a nested pair the outer
// one's handlers go to the window and the inner one keeps its own.
bool HandlerGoesToWindow(const HtmlElement& element, DomEventType type) {
  if (!EventTypeIsWindowLevel(type)) return false;
  if (element.IsMatchingType(ElementType::Body)) return true;
  const HtmlElement* parent = element.ParentActual();
  return element.IsMatchingType(ElementType::Frameset) && !(parent && parent->IsMatchingType(ElementType::Frameset));
}

DomEnvironmentEvents::~DomEnvironmentEvents() {
  // The lists refer to entries that belong to others. Unlinking them here keeps an entry that
  // lives longer from pointing into a list that is gone.
  observers_.UnlinkAll();
  xml_events_listeners_.UnlinkAll();
}

// This is the cheap test that the other queries make before they walk any tree. It adds the
// logical document's count to the environment's own, and a type for which the logical document has
// no count is taken as zero there.
bool DomEnvironmentEvents::HasHandlers(DomEventType type) const {
  type = EventTypeForListeners(type);
  if (handler_counts_.HasHandlers(type)) return true;
  const LogicalDocument* logical = environment_.GetLogicalDocument();
  return logical && logical->GetHandlerCount(type).value_or(0) > 0;
}

bool DomEnvironmentEvents::HasListenerAt(const HtmlElement& element, DomEventType type, int phase_mask) const {
  const DomNode* node = EventListenerNode(element);
  // Without a node object there is no listener list to ask, so the element itself answers, and the
  // phase mask plays no part.
  if (!node) return element.HasEventHandler(type);
  const DomEventTarget* listeners = ListenersOf(node);
  if (!listeners) return false;
  // Each phase has the bit 1 << (phase - 1): Capturing (1) gives 1, AtTarget (2) gives 2 and
  // Bubbling (3) gives 4. A mask of 5 therefore asks for capturing and bubbling but not for the
  // target phase.
  for (const EventPhase phase : {EventPhase::Capturing, EventPhase::AtTarget, EventPhase::Bubbling})
    if ((phase_mask & (1 << (static_cast<int>(phase) - 1))) && listeners->HasListener(type, {}, phase)) return true;
  return false;
}

// Answers whether an event sent to the element would be heard anywhere on its path. `found`
// receives the element whose listener answered. It is null when the window or the document did, so
// a true result does not promise an element.
bool DomEnvironmentEvents::HasEventHandler(const HtmlElement& element, DomEventType type,
                                           const HtmlElement** found) const {
  type = EventTypeForListeners(type);
  if (!HasHandlers(type)) return false;
  if (found) *found = nullptr;
  if (HandlerGoesToWindow(element, type)) {
    if (HasHandlerForObject(environment_.GetWindow(), type)) return true;
    // The window had no listener, but a handler in the markup of an element without a node object
    // still counts.
    return !element.dom_node() && element.HasEventHandler(type);
  }

  // These values must agree with the bits that HasListenerAt derives from EventPhase.
  constexpr int kCapture = 1, kTarget = 2, kBubble = 4;
  // Ancestors capture every event on its way down, and hear those that bubble on the way back.
  const bool bubbles = EventTypeFlagsOf(type).Has(EventTypeFlag::Bubbles);
  const int ancestor_mask = bubbles ? kCapture | kBubble : kCapture;
  // The element is asked as the target and its ancestors with the ancestor mask. For an event that
  // does not bubble, an ancestor's ordinary listener is passed over and only a capturing one
  // counts.
  for (const HtmlElement* each = &element; each; each = EventParentElement(*each, element)) {
    if (HasListenerAt(*each, type, each == &element ? kTarget : ancestor_mask)) {
      if (found) *found = each;
      return true;
    }
  }
  const DomObject* document = environment_.GetDocument();
  const DomEventTarget* listeners = ListenersOf(document);
  // The document is no element, so the walk above does not cover it. Its listeners count only for
  // an element that the document contains: an event in a detached tree does not get there.
  const DocumentContext context(&environment_);
  if (listeners && context.Contains(element) &&
      (listeners->HasListener(type, {}, EventPhase::Capturing) ||
       (bubbles && listeners->HasListener(type, {}, EventPhase::Bubbling))))
    return true;
  return false;
}

// Unlike HasEventHandler this looks at the element alone. A listener on an ancestor, the document
// or the window makes no difference.
bool DomEnvironmentEvents::HasHandlerOnElement(const HtmlElement& element, DomEventType type) const {
  type = EventTypeForListeners(type);
  if (!HasHandlers(type)) return false;
  const DomNode* node = element.dom_node();
  if (!node) return element.HasEventHandler(type);
  const DomEventTarget* listeners = ListenersOf(node);
  return listeners && listeners->HasListener(type, {}, EventPhase::AtTarget);
}

bool DomEnvironmentEvents::MayReachElements(DomEventType type) const {
  type = EventTypeForListeners(type);
  const std::optional<size_t> listeners = handler_counts_.Count(type);
  // A type without a count cannot be ruled out, so the answer is the cautious yes.
  if (!listeners) return true;
  const LogicalDocument* logical = environment_.GetLogicalDocument();
  if (logical && logical->GetHandlerCount(type).value_or(0) > 0) return true;
  // From all counted script listeners this takes away the non-capturing ones on the document and
  // the window. If three are counted and two of them sit there, 2 < 3 means that one may be
  // elsewhere or capturing. If only those two exist, 2 < 2 is false. Native listeners are skipped
  // because the count never included them.
  size_t deaf = 0;
  const DomObject* const targets[] = {environment_.GetDocument(), &environment_.GetWindow()};
  for (const DomObject* object : targets)
    if (const DomEventTarget* target = ListenersOf(object))
      for (const Ref<DomEventListener>& listener : target->GetListeners())
        if (!listener->is_native() && listener->type() == type && !listener->capture()) ++deaf;
  return deaf < *listeners;
}

bool DomEnvironmentEvents::HasHandlerForObject(DomObject& object, DomEventType type) const {
  type = EventTypeForListeners(type);
  if (!HasHandlers(type)) return false;
  // A node in the tree is asked along its whole event path. Any other object answers from its own
  // list alone, which is also how HasEventHandler asks the window.
  if (object.Is(DomKind::Node))
    if (const HtmlElement* element = static_cast<DomNode&>(object).GetTreeElement())
      return HasEventHandler(*element, type);
  const DomEventTarget* listeners = ListenersOf(&object);
  return listeners && listeners->HasListener(type, {}, EventPhase::AtTarget);
}

// Objects that cannot carry a markup handler are passed over with STATUS_OK: those that are no
// nodes, nodes without a proper element, and HTML elements of unknown type.
Status DomEnvironmentEvents::SetAttributeHandler(DomObject& object, DomEventType type, WideView text) {
  if (!object.Is(DomKind::Node)) return STATUS_OK;
  const HtmlElement* element = static_cast<DomNode&>(object).GetTreeElement();
  if (!element || !element->IsElement()) return STATUS_OK;
  if (element->IsHtml() && element->type() == ElementType::Unknown) return STATUS_OK;
  DomObject* owner = &object;
  // The owner is chosen before the listener is made, because it supplies both the list and the
  // handler's `this` object. A window-level handler on body thus runs with the window as `this`.
  if (HandlerGoesToWindow(*element, type)) owner = &environment_.GetWindow();
  RETURN_IF_ERROR(owner->CreateEventTarget());
  DomEventTarget& listeners = *owner->GetEventTarget();
  // Empty text takes the handler away. Other text replaces the old handler, since AddListener
  // first removes an equal one.
  if (text.empty()) {
    listeners.RemoveHandler(type);
    return STATUS_OK;
  }
  // An SVG handler's false result prevents nothing, as SVG documents expect.
  listeners.AddListener(DomEventListener::FromHandlerText(type, text, owner->GetEngineObject(), !element->IsSvg()));
  return STATUS_OK;
}

Status DomEnvironmentEvents::SetAttributeHandler(HtmlElement& element, DomEventType type, WideView text) {
  // An element with a node object goes through the other overload. For one without, an ordinary
  // handler is not stored at all: HasListenerAt and HasHandlerOnElement then ask the element
  // itself.
  if (DomNode* node = element.dom_node()) return SetAttributeHandler(*node, type, text);
  // The window's own handlers written on body or frameset need no node object of the element: they are the window's.
  if (!HandlerGoesToWindow(element, type)) return STATUS_OK;
  DomObject& window = environment_.GetWindow();
  RETURN_IF_ERROR(window.CreateEventTarget());
  DomEventTarget& listeners = *window.GetEventTarget();
  if (text.empty()) {
    listeners.RemoveHandler(type);
    return STATUS_OK;
  }
  listeners.AddListener(DomEventListener::FromHandlerText(type, text, window.GetEngineObject(), true));
  return STATUS_OK;
}

// Decides whether the event is worth sending, picks the target, sends it and then sends its
// follow-up. STATUS_SCRIPT_NOT_STARTED means that nothing was sent, which is no error.
Status DomEnvironmentEvents::HandleEvent(const DomEventData& data, EsThread* interrupted) {
  if (!data.target) return STATUS_SCRIPT_NOT_STARTED;
  // Listeners are looked up by the mapped type, while the event itself and its follow-up go by
  // data.type.
  const DomEventType type = EventTypeForListeners(data.type);
  // A custom event is sent without asking, because HasEventHandler looks up listeners by type with
  // an empty name and could not find one by its custom name.
  bool handled = data.type == DomEventType::Custom || HasEventHandler(*data.target, type);
  if (!handled && type == DomEventType::MouseOver && data.related_target)
    handled = HasEventHandler(*data.related_target, DomEventType::MouseOut);
  // With only a mousedown listener on the path, a mouseup is still sent as an event, so that it
  // queues behind the mousedown and does not overtake it.
  if (!handled && PartnerOf(type) != DomEventType::None) handled = HasEventHandler(*data.target, PartnerOf(type));
  // A key press comes between key down and key up, so a listener for either makes it take the
  // event road too.
  if (!handled && type == DomEventType::KeyPress)
    handled =
        HasEventHandler(*data.target, DomEventType::KeyDown) || HasEventHandler(*data.target, DomEventType::KeyUp);
  // An event that only the user's scripts watch is sent all the same.
  bool force = false;
  if (UserJsManager* user_scripts = environment_.GetUserJsManager()) {
    const std::string_view name = EventTypeName(data.type);
    force = user_scripts->HasEventHooks(WideString(name.begin(), name.end()));
  }
  if (data.is_document_event && type == DomEventType::Load) {
    const DocumentContext context(&environment_);
    // While script elements are still at work the load is sent even if nobody listens for it.
    if (context.profile && !context.profile->scripts().elements()->IsIdle()) force = true;
    // The user's scripts that wait for the page to load run before its own load handlers.
    if (UserJsManager* user_scripts = environment_.GetUserJsManager()) RETURN_IF_ERROR(user_scripts->RunScripts(true));
  }

  // Text and the boxes of layout pass the event to the element they belong to, which stays its real target.
  HtmlElement* target = data.target;
  HtmlElement* real_target = nullptr;
  // The original box is remembered as the real target only when the event moves to another
  // element. Otherwise real_target stays null, which the senders take as no difference.
  if (HtmlElement& element = EventTargetElement(*target); &element != target) {
    real_target = target;
    target = &element;
  }

  Status status = STATUS_SCRIPT_NOT_STARTED;
  // A document event ignores `handled`, since SendDocumentEvent asks the document and the window
  // itself. An element event needs a listener or `force`.
  if (data.is_document_event)
    status = SendDocumentEvent(data, interrupted, force, real_target ? real_target : target);
  else if (force || handled)
    status = SendElementEvent(data, interrupted, *target, real_target);
  RETURN_IF_ERROR(status);

  if (const DomEventType follow_up = FollowUpOf(data.type); follow_up != DomEventType::None) {
    DomEventData next = data;
    next.type = follow_up;
    // The follow-up's status replaces the first one only when it is an error or queued. If nobody
    // hears Focus but DomFocusIn is queued, the caller learns of the queued script. If Focus was
    // queued and DomFocusIn not started, Focus's status stands.
    const Status followed = HandleEvent(next, interrupted);
    if (IsError(followed) || IsQueued(followed)) return followed;
  }
  return status;
}

// Sends up to two separate events, one aimed at the document and one at the window, rather than
// one that travels. `real_target` must not be null here, unlike in SendElementEvent.
Status DomEnvironmentEvents::SendDocumentEvent(const DomEventData& data, EsThread* interrupted, bool force,
                                               HtmlElement* real_target) {
  const DomEventType type = EventTypeForListeners(data.type);
  DomNode* target_node = nullptr;
  RETURN_IF_ERROR(environment_.GetNodeObject(*real_target, target_node));
  // A forced event needs a document object to aim at even when no script has asked for one.
  // Without force a missing document is simply skipped.
  if (force) RETURN_IF_ERROR(environment_.EnsureDocument());
  DomObject* document = environment_.GetDocument();
  DomObject* window = &environment_.GetWindow();
  const auto listens = [type](const DomObject* object) {
    const DomEventTarget* listeners = ListenersOf(object);
    return listeners && listeners->HasListener(type, {}, EventPhase::Bubbling);
  };

  // The document hears it first, then the window.
  Status result = STATUS_SCRIPT_NOT_STARTED;
  bool window_next = false;
  if (document && (force || listens(document))) {
    DomEvent* event = MakeEvent(data, *document, target_node);
    if (!event) return STATUS_NO_MEMORY;
    result = StartEventThread(*event, interrupted);
    RETURN_IF_ERROR(result);
    // After the document's event, force also sends one to the window. When the document is passed
    // over, only a listening window gets an event.
    window_next = window && (force || listens(window));
  } else if (window && listens(window)) {
    window_next = true;
  }
  if (window_next) {
    DomEvent* event = MakeEvent(data, *window, target_node);
    if (!event) return STATUS_NO_MEMORY;
    const Status sent = StartEventThread(*event, interrupted);
    RETURN_IF_ERROR(sent);
    // The result is queued if either event was. Otherwise the document's status stands, or
    // STATUS_SCRIPT_NOT_STARTED if only the window was served.
    if (IsQueued(sent)) result = sent;
  }
  return result;
}

// HandleEvent comes here only for a forced or heard event, so node objects are not asked for on
// behalf of events that nobody wants. `real` stays null when the target is the element itself.
Status DomEnvironmentEvents::SendElementEvent(const DomEventData& data, EsThread* interrupted, HtmlElement& target,
                                              HtmlElement* real_target) {
  DomNode* node = nullptr;
  RETURN_IF_ERROR(environment_.GetNodeObject(target, node));
  DomNode* real = nullptr;
  if (real_target) RETURN_IF_ERROR(environment_.GetNodeObject(*real_target, real));
  DomEvent* event = MakeEvent(data, *node, real);
  if (!event) return STATUS_NO_MEMORY;
  return StartEventThread(*event, interrupted);
}

DomEvent* DomEnvironmentEvents::MakeEvent(const DomEventData& data, DomObject& target, DomObject* real_target) {
  DomNode* related = nullptr;
  if (data.related_target && IsError(environment_.GetNodeObject(*data.related_target, related))) return nullptr;
  DomEvent* event = MakeEngineEvent(environment_, data, related);
  if (!event) return nullptr;
  event->InitType(data.type, &target, real_target);
  if (data.is_document_event) event->Set(DomEventFlag::WindowLevel);
  // Each event that gets HoldsLoad adds one to the nesting, and each must be matched by one
  // ReleaseLoadEvent. A load queued for both document and window brings the nesting to 2.
  if (data.is_document_event && data.type == DomEventType::Load) {
    event->Set(DomEventFlag::HoldsLoad);
    ++load_event_nesting_;
  }
  return event;
}

// A given `interrupted` thread marks the event as synthetic: it was raised from within a running
// script, which waits for it.
Status DomEnvironmentEvents::StartEventThread(DomEvent& event, EsThread* interrupted) {
  if (interrupted) event.Set(DomEventFlag::Synthetic);
  EventThread* thread = nullptr;
  const Status status = SendEvent(environment_, event, interrupted, &thread);
  // The user's scripts hear of it before the page does, and may stop it.
  if (UserJsManager* user_scripts = environment_.GetUserJsManager(); thread && user_scripts)
    RETURN_IF_ERROR(user_scripts->BeforeEvent(event, *thread));
  // A load that no thread carries holds the document's load events no longer.
  if (status != STATUS_SCRIPT_QUEUED && event.Has(DomEventFlag::HoldsLoad)) {
    // The flag is cleared along with the release, so that the same event cannot give up its hold
    // twice.
    event.Set(DomEventFlag::HoldsLoad, false);
    ReleaseLoadEvent();
  }
  return status;
}

void DomEnvironmentEvents::ReleaseLoadEvent() {
  // The first test keeps the counter from wrapping below zero. Going from 2 to 1 returns early,
  // and only the step from 1 to 0 restores the form state, after the last load event has let go.
  if (load_event_nesting_ == 0 || --load_event_nesting_ != 0) return;
  if (DocumentParts* document = environment_.GetDocumentParts()) document->GetForms().RestoreDeferredFormState();
}

void DomEnvironmentEvents::SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) {
  XmlEventsListener::Of(element, environment_).SetAttribute(attribute, value);
}

void DomEnvironmentEvents::AddXmlEventsListener(XmlEventsListener& listener) { xml_events_listeners_.Append(listener); }

// Finding the tree of a changed node costs nothing, as it has to: scripts build trees of any depth. A node that leaves
// a tree changes a tree that it can no longer name, so its removal counts for every tree.
void DomEnvironmentEvents::CountTreeChange(const HtmlElement& element, TreeChange change) {
  // An insertion or attribute change moves one counter: the document's if the element is in the
  // document tree, the other if not. A removal moves both.
  if (change == TreeChange::Removed || element.document_root()) ++document_tree_version_;
  if (change == TreeChange::Removed || !element.document_root()) ++other_tree_version_;
}

// Each observer is told even after one has run out of memory, and that is the only failure
// reported. The XML events listeners come last, when the tree version has already moved on.
Status DomEnvironmentEvents::ElementInserted(HtmlElement& element) {
  Status status = STATUS_OK;
  if (observers_enabled_)
    for (DomMutationObserver& observer : observers_)
      if (RanOutOfMemory(observer.ElementInserted(element))) status = STATUS_NO_MEMORY;
  CountTreeChange(element, TreeChange::Inserted);
  for (XmlEventsListener& listener : xml_events_listeners_) listener.OnInserted(element);
  return status;
}

Status DomEnvironmentEvents::ElementRemoved(HtmlElement& element) {
  Status status = STATUS_OK;
  if (observers_enabled_)
    for (DomMutationObserver& observer : observers_)
      if (RanOutOfMemory(observer.ElementRemoved(element))) status = STATUS_NO_MEMORY;
  CountTreeChange(element, TreeChange::Removed);
  for (XmlEventsListener& listener : xml_events_listeners_) listener.OnRemoved(element);
  return status;
}

Status DomEnvironmentEvents::ElementRemovalStarting(HtmlElement& element) {
  // A removal announced here and completed in ElementRemoved moves the counters twice. The
  // versions thus tell that something changed, not how many times.
  CountTreeChange(element, TreeChange::Removed);
  Status status = STATUS_OK;
  for (DomMutationObserver& observer : observers_) status = observer.ElementRemovalStarting(element);
  return status;
}

void DomEnvironmentEvents::TreeFreed(HtmlElement& top) {
  for (DomMutationObserver& observer : observers_) observer.TreeFreed(top);
}

// Neither tree version moves here: a change of character data leaves the structure as it was.
Status DomEnvironmentEvents::CharacterDataChanged(HtmlElement& element, const DomTextChange& change) {
  Status status = STATUS_OK;
  for (DomMutationObserver& observer : observers_)
    if (RanOutOfMemory(observer.CharacterDataChanged(element, change))) status = STATUS_NO_MEMORY;
  return status;
}

Status DomEnvironmentEvents::ElementTextChanged(HtmlElement& element) {
  // Gathering the text walks the element's content, so it is done only when somebody will receive
  // it, and then once for all observers.
  if (!observers_enabled_ || observers_.IsEmpty()) return STATUS_OK;
  const WideString text = GetDomTextContent(element);
  Status status = STATUS_OK;
  for (DomMutationObserver& observer : observers_)
    if (RanOutOfMemory(observer.ElementTextChanged(element, text))) status = STATUS_NO_MEMORY;
  return status;
}

Status DomEnvironmentEvents::AttributeChanged(HtmlElement& element) {
  if (observers_enabled_)
    for (DomMutationObserver& observer : observers_) observer.ElementAttributeChanged(element);
  // The version moves even with observers disabled, as whoever compares versions depends on it and
  // not on the observers.
  CountTreeChange(element, TreeChange::AttributeChanged);
  return STATUS_OK;
}

// Observers are not told of this change. It counts like an attribute change, and the XML events
// listeners get the chance to look up their ids again.
Status DomEnvironmentEvents::ElementCollectionsChanged(HtmlElement& element) {
  CountTreeChange(element, TreeChange::AttributeChanged);
  for (XmlEventsListener& listener : xml_events_listeners_) listener.OnIdChanged(element);
  return STATUS_OK;
}

}  // namespace torvi
