// The methods that scripts call on events and on the objects that receive them.

#include "dom/events/event_natives.h"

#include "document/event_type_table.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_thread.h"
#include "dom/events/message_event.h"
#include "dom/events/mutation_events.h"
#include "dom/events/ui_events.h"
#include "dom/nodes/dom_document.h"
#include "dom/threads/script_scheduler.h"
#include "dom/userjs/user_js_manager.h"
#include "dom/window/dom_window.h"
#include "forms/dom_form_controls.h"
#include "foundation/arithmetic.h"
#include "foundation/strings/ascii.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

/// Pages' scripts may not listen to the browser's own object; user scripts run as the browser and are not told
/// apart here yet.
bool IsBrowserObject(const DomObject& object) { return object.Is(DomKind::BrowserObject); }

bool IsUserScriptCall(const DomObject& target, const DomCall& call) {
  DomEnvironment* environment = target.GetEnvironment();
  UserJsManager* manager = environment ? environment->GetUserJsManager() : nullptr;
  DomRuntime* caller = call.Caller();
  return manager && caller && manager->IsUserJsThread(caller->GetCurrentThread());
}

/// A check box or radio button that a script clicks changes before the click's listeners run.
void PrepareClick(DomNode& node) {
  if (HtmlElement* element = node.GetTreeElement()) DomPrepareClick(*element, node.GetDocumentContext());
}

/// The object whose list a listener of the type joins: the window keeps only its own events, and hands the others
/// to the document.
DomObject* ListeningObject(DomObject& target, DomEventType type, Status& status) {
  // A null answer does not say why: a failed EnsureDocument writes its error to `status`, while an
  // object without an environment leaves the caller's STATUS_OK as it was.
  if (!target.Is(DomKind::Window) || EventTypeIsWindowLevel(type)) return &target;
  DomEnvironment* environment = target.GetEnvironment();
  if (!environment) return nullptr;
  status = environment->EnsureDocument();
  return IsOk(status) ? environment->GetDocument() : nullptr;
}

// Additions and removals take the same steps, so a removal looks in the object, and under the
// type, that the addition used. Wherever no listener can be kept the call ends quietly; only lack
// of memory becomes a failure.
DomResult<void> ChangeListener(DomObject& target, const DomCall& call, bool add, WideView name, EsObject& function,
                               bool capture) {
  // Only the user's own scripts listen to the hooks on the browser object.
  if (IsBrowserObject(target) && !IsUserScriptCall(target, call)) return {};
  DomEventType type = EventTypeFromName(name);
  // A name outside the table is kept as Custom. The name goes into the listener as well, because
  // the type alone would not tell two custom events apart.
  if (type == DomEventType::None) type = DomEventType::Custom;
  Status status = STATUS_OK;
  DomObject* listening = ListeningObject(target, type, status);
  // This test comes before the null test: a failed EnsureDocument also gives null, and lack of
  // memory would otherwise pass for a listener quietly not kept.
  if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  // Where the window hands its listeners on to a document that cannot be made, no listener is kept.
  if (!listening) return {};
  if (!listening->GetEventTarget())
    DOM_RETURN_IF_FAILED(DomOnlyMemory(listening->CreateEventTarget(), DomPassOver::NothingToDo));
  // Creation can fail without ending the call on the line above, so the target is looked up again
  // before it is used.
  if (!listening->GetEventTarget()) return {};
  const Ref<DomEventListener> listener = DomEventListener::FromFunction(type, name, capture, function);
  if (add)
    listening->GetEventTarget()->AddListener(listener);
  else
    listening->GetEventTarget()->RemoveListener(*listener);
  return {};
}

// "onclick" and "OnClick" become "click" and "Click"; a name without the prefix comes back whole.
WideView WithoutOn(WideView name) {
  if (StartsWithIgnoreCase(name, u"on")) name.remove_prefix(2);
  return name;
}

}  // namespace

// DOM Level 2 Events, EventTarget, and the older attachEvent and detachEvent.

DomResult<void> DomAddEventListener(DomObject& target, const DomCall& call, WideView type, EsObject& listener,
                                    bool capture) {
  return ChangeListener(target, call, true, type, listener, capture);
}

DomResult<void> DomRemoveEventListener(DomObject& target, const DomCall& call, WideView type, EsObject& listener,
                                       bool capture) {
  return ChangeListener(target, call, false, type, listener, capture);
}

DomResult<void> DomAttachEvent(DomObject& target, const DomCall& call, WideView type, EsObject& listener) {
  // The older call has no capture argument, so its listener joins as a non-capturing one, the same
  // entry that addEventListener would make for the bare name with capture false.
  return ChangeListener(target, call, true, WithoutOn(type), listener, false);
}

DomResult<void> DomDetachEvent(DomObject& target, const DomCall& call, WideView type, EsObject& listener) {
  return ChangeListener(target, call, false, WithoutOn(type), listener, false);
}

// The event's thread has ended: the call answers whether its default action may go on.
DomResult<EsExportedValue> DomResumeDispatchEvent(const DomCall&, DomEvent& event) {
  return EsExportedValue(!event.IsDefaultPrevented());
}

// First come the two refusals that throw, then the targets that answer undefined without running
// anything, and only then is the event changed, so a refused or ignored call leaves it as it was.
DomResult<EsExportedValue> DomDispatchEvent(DomObject& self, const DomCall& call, DomEvent& event) {
  if (event.GetType() == DomEventType::None) {
    EsExportedValue thrown;
    const EsCallResult answer = self.CallThrowEventException(EventExceptionCode::UnspecifiedEventType, thrown);
    return DomFailure::FromAnswer(answer, std::move(thrown));
  }
  // EventThread sets this in its constructor and clears it in its destructor. A listener that
  // dispatches the very event it is handling therefore gets an exception, rather than a second
  // thread changing the target and phase under the first.
  if (event.GetThread()) {
    EsExportedValue thrown;
    const EsCallResult answer = self.CallThrowEventException(EventExceptionCode::DispatchRequest, thrown);
    return DomFailure::FromAnswer(answer, std::move(thrown));
  }

  DomObject& target = self;
  // The browser's own object, and an object that has left its environment, have no listeners to run.
  if (IsBrowserObject(target)) return EsExportedValue();
  DomEnvironment* environment = target.GetEnvironment();
  if (!environment) return EsExportedValue();
  if (!target.GetEventTarget()) {
    DOM_RETURN_IF_FAILED(DomOnlyMemory(target.CreateEventTarget(), DomPassOver::NothingToDo));
    if (!target.GetEventTarget()) return EsExportedValue();
  }
  if (event.GetType() == DomEventType::Click && target.Is(DomKind::Node)) PrepareClick(static_cast<DomNode&>(target));
  // The handlers have to be attached before the send, since the event's thread looks up the
  // window's listeners once it runs.
  if (target.Is(DomKind::Window)) static_cast<DomWindow&>(target).AttachBodyHandlers();

  // Both settings must be made before the send. The EventThread constructor reads the flag, and
  // without it a scripted click would count as the user's own action; BuildPath later starts from
  // the target.
  event.Set(DomEventFlag::Synthetic);
  event.SetTargetObject(&target);
  DomRuntime* caller = call.Caller();
  EsThread* calling = caller ? caller->GetCurrentThread() : nullptr;
  const Status status = SendEvent(*environment, event, calling);
  if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  // The script waits only if the event's thread was queued and now blocks the calling one;
  // DomResumeDispatchEvent then gives the answer. A caller that is not blocked goes on at once
  // with undefined.
  if (status == STATUS_SCRIPT_QUEUED && calling && calling->IsBlocked())
    return DomFailure::Suspend(*event.GetEngineObject());
  if (status != STATUS_SCRIPT_QUEUED) event.SetTargetObject(nullptr);
  return EsExportedValue();
}

// DOM Level 2 Events, Event, UIEvent and MouseEvent.

DomResult<void> DomEvent::preventDefault() {
  PreventDefault();
  return {};
}

DomResult<void> DomEvent::stopPropagation() {
  StopPropagation();
  return {};
}

DomResult<void> DomEvent::initEvent(WideView type, bool bubbles, bool cancelable) {
  InitByName(type, {.bubbles = bubbles, .cancelable = cancelable});
  return {};
}

DomResult<void> DomUIEvent::initUIEvent(WideView type, bool bubbles, bool cancelable, EsObject* view_object,
                                        double detail) {
  DomObject* view = DomObject::FromEngineObject(view_object);
  // A view that is not a window leaves the present one in place. The number is clamped, as
  // converting a double outside the range of int is undefined: 3e9 becomes 2147483647 with a
  // 32-bit int.
  InitFields(view && view->Is(DomKind::Window) ? view : this->view(), SaturateCast<int>(detail));
  InitByName(type, {.bubbles = bubbles, .cancelable = cancelable});
  return {};
}

DomResult<void> DomMouseEvent::initMouseEvent(WideView type, bool bubbles, bool cancelable, EsObject* view,
                                              double detail, double screen_x, double screen_y, double client_x,
                                              double client_y, bool ctrl, bool alt, bool shift, bool meta,
                                              double button, DomNode* related) {
  MouseEventFields fields = this->fields();
  fields.screen = {SaturateCast<int>(screen_x), SaturateCast<int>(screen_y)};
  fields.client = {SaturateCast<int>(client_x), SaturateCast<int>(client_y)};
  // Emptied first, so that no modifier outside the four below survives from an earlier call.
  fields.modifiers = {};
  fields.modifiers.Set(KeyModifier::Ctrl, ctrl);
  fields.modifiers.Set(KeyModifier::Alt, alt);
  fields.modifiers.Set(KeyModifier::Shift, shift);
  fields.modifiers.Set(KeyModifier::Meta, meta);
  fields.button = SaturateCast<int>(button);
  SetFields(fields, related);
  return initUIEvent(type, bubbles, cancelable, view, detail);
}

EsCallResult DomEventDispatch(const DomCall& call, EsExportedValue& result) {
  // The position in kDomEventTargetMethods matters: 0 is dispatchEvent, and the next function
  // takes 1 for addEventListener and 2 for removeEventListener. Reordering the rows would send
  // these calls to other natives.
  return kDomEventTargetMethods[0].routine(call, result);
}

EsCallResult DomEventAddOrRemoveListener(const DomCall& call, EsExportedValue& result, DomListenerChange change) {
  return kDomEventTargetMethods[change == DomListenerChange::Add ? 1 : 2].routine(call, result);
}

namespace {

constexpr DomMethod kEventMethods[] = {
    DomBind<&DomEvent::preventDefault, "", "">("preventDefault"),
    DomBind<&DomEvent::stopPropagation, "", "">("stopPropagation"),
    DomBind<&DomEvent::initEvent, "sbb-", "sbb">("initEvent"),
};
constexpr DomMethod kUiEventMethods[] = {DomBind<&DomUIEvent::initUIEvent, "sbb-n-", "sbbOn">("initUIEvent")};
constexpr DomMethod kMouseEventMethods[] = {
    DomBind<&DomMouseEvent::initMouseEvent, "sbb-nnnnnbbbbn-", "sbbOnnnnnbbbbnO">("initMouseEvent")};
constexpr DomMethod kMutationEventMethods[] = {
    DomBind<&DomMutationEvent::initMutationEvent, "sbb-sssn-", "sbbOsssn">("initMutationEvent")};
constexpr DomMethod kRepetitionEventMethods[] = {
    DomBind<&DomRepetitionEvent::initRepetitionEvent, "sbb-", "sbbO">("initRepetitionEvent"),
    DomBind<&DomRepetitionEvent::initRepetitionEventNS, "ssbb-", "ssbbO">("initRepetitionEventNS"),
};
constexpr DomMethod kMessageEventMethods[] = {
    DomBind<&DomCrossDocumentMessageEvent::initCrossDocumentMessageEvent, "sbbsss-", "sbbssso">(
        "initCrossDocumentMessageEvent")};
constexpr DomMethod kTimeEventMethods[] = {DomBind<&DomTimeEvent::initTimeEvent, "s-n-", "sOn">("initTimeEvent")};

}  // namespace

void DomEventAddConstants(DomObject& object) {
  // The numbers come from EventPhase, the enum that EventThread sets on the event, so the
  // constants cannot drift from it.
  DomAddIntegerConstant(object, "CAPTURING_PHASE", static_cast<int>(EventPhase::Capturing));
  DomAddIntegerConstant(object, "AT_TARGET", static_cast<int>(EventPhase::AtTarget));
  DomAddIntegerConstant(object, "BUBBLING_PHASE", static_cast<int>(EventPhase::Bubbling));
}

// A further event class needs a case here besides its table; without one it falls to the default
// and scripts get none of its methods from here.
DomPrototypeMethods DomEventPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::Event: return {kEventMethods, {}};
    case DomPrototype::UiEvent: return {kUiEventMethods, {}};
    case DomPrototype::MouseEvent: return {kMouseEventMethods, {}};
    case DomPrototype::MutationEvent: return {kMutationEventMethods, {}};
    case DomPrototype::RepetitionEvent: return {kRepetitionEventMethods, {}};
    case DomPrototype::TimeEvent: return {kTimeEventMethods, {}};
    case DomPrototype::CrossDocumentMessageEvent: return {kMessageEventMethods, {}};
    default: return {};
  }
}

}  // namespace torvi
