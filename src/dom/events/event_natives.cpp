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

WideView TextOf(const EsExportedValue& value) {
  const WideString* text = std::get_if<WideString>(&value);
  return text ? WideView(*text) : WideView();
}

bool BooleanOf(const EsExportedValue& value) {
  const bool* on = std::get_if<bool>(&value);
  return on && *on;
}

int IntegerOf(const EsExportedValue& value) {
  const double* number = std::get_if<double>(&value);
  return number ? SaturateCast<int>(*number) : 0;
}

EsObject* ObjectOf(const EsExportedValue& value) {
  EsObject* const* object = std::get_if<EsObject*>(&value);
  return object ? *object : nullptr;
}

DomObject* DomObjectOf(const EsExportedValue& value) { return DomObject::FromEngineObject(ObjectOf(value)); }

std::optional<EsCallResult> Check(const DomCall& call, DomKind kind, std::string_view arguments,
                                  EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, kind, result)) return answer;
  return DomCheckArguments(call, arguments, result);
}

EsCallResult WrongArguments(const DomCall& call, EsExportedValue& result) {
  return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
}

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

EsCallResult PreventDefault(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, DomKind::Event, result)) return *answer;
  static_cast<DomEvent*>(call.This())->PreventDefault();
  return EsCallResult::Value;
}

EsCallResult StopPropagation(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, DomKind::Event, result)) return *answer;
  static_cast<DomEvent*>(call.This())->StopPropagation();
  return EsCallResult::Value;
}

EsCallResult InitEvent(const DomCall& call, EsExportedValue& result) {
  if (auto answer = Check(call, DomKind::Event, "sbb", result)) return *answer;
  static_cast<DomEvent*>(call.This())
      ->InitByName(TextOf(call.Argument(0)),
                   {.bubbles = BooleanOf(call.Argument(1)), .cancelable = BooleanOf(call.Argument(2))});
  return EsCallResult::Value;
}

EsCallResult InitUiEvent(const DomCall& call, EsExportedValue& result) {
  if (auto answer = Check(call, DomKind::UiEvent, "sbbOn", result)) return *answer;
  auto& event = *static_cast<DomUIEvent*>(call.This());
  DomObject* view = DomObjectOf(call.Argument(3));
  event.InitFields(view && view->Is(DomKind::Window) ? view : event.view(), IntegerOf(call.Argument(4)));
  event.InitByName(TextOf(call.Argument(0)),
                   {.bubbles = BooleanOf(call.Argument(1)), .cancelable = BooleanOf(call.Argument(2))});
  return EsCallResult::Value;
}

EsCallResult InitMouseEvent(const DomCall& call, EsExportedValue& result) {
  if (auto answer = Check(call, DomKind::MouseEvent, "sbbOnnnnnbbbbnO", result)) return *answer;
  auto& event = *static_cast<DomMouseEvent*>(call.This());
  DomObject* related = nullptr;
  if (ObjectOf(call.Argument(14))) {
    related = DomObjectOf(call.Argument(14));
    if (!related || !related->Is(DomKind::Node)) return WrongArguments(call, result);
  }
  MouseEventFields fields = event.fields();
  fields.screen = {IntegerOf(call.Argument(5)), IntegerOf(call.Argument(6))};
  fields.client = {IntegerOf(call.Argument(7)), IntegerOf(call.Argument(8))};
  fields.modifiers = {};
  const std::pair<size_t, KeyModifier> keys[] = {
      {9, KeyModifier::Ctrl}, {10, KeyModifier::Alt}, {11, KeyModifier::Shift}, {12, KeyModifier::Meta}};
  for (const auto& [index, modifier] : keys) fields.modifiers.Set(modifier, BooleanOf(call.Argument(index)));
  fields.button = IntegerOf(call.Argument(13));
  event.SetFields(fields, related);
  return InitUiEvent(call, result);
}

/// The object whose list a listener of the type joins: the window keeps only its own events, and hands the others
/// to the document.
DomObject* ListeningObject(DomObject& target, DomEventType type, Status& status) {
  if (!target.Is(DomKind::Window) || EventTypeIsWindowLevel(type)) return &target;
  DomEnvironment* environment = target.GetEnvironment();
  if (!environment) return nullptr;
  status = environment->EnsureDocument();
  return IsOk(status) ? environment->GetDocument() : nullptr;
}

EsCallResult ChangeListener(const DomCall& call, EsExportedValue& result, bool add, WideView name, EsObject* function,
                            bool capture) {
  DomObject& target = *call.This();
  // Only the user's own scripts listen to the hooks on the browser object.
  if (IsBrowserObject(target) && !IsUserScriptCall(target, call)) return EsCallResult::Value;
  DomEventType type = EventTypeFromName(name);
  if (type == DomEventType::None) type = DomEventType::Custom;
  Status status = STATUS_OK;
  DomObject* listening = ListeningObject(target, type, status);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (!listening) return EsCallResult::Value;
  if (!listening->GetEventTarget()) {
    status = listening->CreateEventTarget();
    if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    if (IsError(status)) return EsCallResult::Value;
  }
  const Ref<DomEventListener> listener = DomEventListener::FromFunction(type, name, capture, *function);
  if (add)
    listening->GetEventTarget()->AddListener(listener);
  else
    listening->GetEventTarget()->RemoveListener(*listener);
  static_cast<void>(result);
  return EsCallResult::Value;
}

}  // namespace

EsCallResult DomEventAddOrRemoveListener(const DomCall& call, EsExportedValue& result, DomListenerChange change) {
  if (auto answer = DomCheckThis(call, DomKind::Object, result)) return *answer;
  if (!DomObject::CheckRuntimeAccess(*call.This(), call.Caller())) return EsCallResult::Error;
  if (auto answer = DomCheckArguments(call, "sob", result)) return *answer;
  return ChangeListener(call, result, change == DomListenerChange::Add, TextOf(call.Argument(0)),
                        ObjectOf(call.Argument(1)), BooleanOf(call.Argument(2)));
}

EsCallResult DomEventAttachOrDetach(const DomCall& call, EsExportedValue& result, DomListenerChange change) {
  if (auto answer = DomCheckThis(call, DomKind::Object, result)) return *answer;
  if (!DomObject::CheckRuntimeAccess(*call.This(), call.Caller())) return EsCallResult::Error;
  if (auto answer = DomCheckArguments(call, "so", result)) return *answer;
  WideView name = TextOf(call.Argument(0));
  if (StartsWithIgnoreCase(name, u"on")) name.remove_prefix(2);
  return ChangeListener(call, result, change == DomListenerChange::Add, name, ObjectOf(call.Argument(1)), false);
}

EsCallResult DomEventDispatch(const DomCall& call, EsExportedValue& result) {
  if (call.IsRestart()) {
    // The event's thread has ended: the call answers whether its default action may go on.
    DomObject* restarted = DomObject::FromEngineObject(call.RestartObject());
    result = !(restarted && restarted->Is(DomKind::Event) && static_cast<DomEvent*>(restarted)->IsDefaultPrevented());
    return EsCallResult::Value;
  }
  if (auto answer = DomCheckThis(call, DomKind::Object, result)) return *answer;
  if (auto answer = DomCheckArguments(call, "o", result)) return *answer;
  DomObject* argument = DomObjectOf(call.Argument(0));
  if (!argument || !argument->Is(DomKind::Event)) return WrongArguments(call, result);
  if (!DomObject::CheckRuntimeAccess(*call.This(), call.Caller())) return EsCallResult::Error;

  auto& event = *static_cast<DomEvent*>(argument);
  if (event.GetType() == DomEventType::None)
    return call.This()->CallThrowEventException(EventExceptionCode::UnspecifiedEventType, result);
  if (event.GetThread()) return call.This()->CallThrowEventException(EventExceptionCode::DispatchRequest, result);

  DomObject& target = *call.This();
  if (IsBrowserObject(target)) return EsCallResult::Value;
  DomEnvironment* environment = target.GetEnvironment();
  if (!environment) return EsCallResult::Value;
  if (!target.GetEventTarget()) {
    const Status status = target.CreateEventTarget();
    if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    if (IsError(status)) return EsCallResult::Value;
  }
  if (event.GetType() == DomEventType::Click && target.Is(DomKind::Node)) PrepareClick(static_cast<DomNode&>(target));
  if (target.Is(DomKind::Window)) static_cast<DomWindow&>(target).AttachBodyHandlers();

  event.Set(DomEventFlag::Synthetic);
  event.SetTargetObject(&target);
  DomRuntime* caller = call.Caller();
  EsThread* calling = caller ? caller->GetCurrentThread() : nullptr;
  const Status status = SendEvent(*environment, event, calling);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (status == STATUS_SCRIPT_QUEUED && calling && calling->IsBlocked())
    return DomCall::Suspend(result, *event.GetEngineObject());
  if (status != STATUS_SCRIPT_QUEUED) event.SetTargetObject(nullptr);
  return EsCallResult::Value;
}

namespace {

constexpr DomMethod kEventMethods[] = {
    {PreventDefault, "preventDefault", {}},
    {StopPropagation, "stopPropagation", {}},
    {InitEvent, "initEvent", "sbb-"},
};
constexpr DomMethod kUiEventMethods[] = {{InitUiEvent, "initUIEvent", "sbb-n-"}};
constexpr DomMethod kMouseEventMethods[] = {{InitMouseEvent, "initMouseEvent", "sbb-nnnnnbbbbn-"}};
constexpr DomMethod kMutationEventMethods[] = {{DomMutationEvent::InitMutationEvent, "initMutationEvent", "sbb-sssn-"}};
constexpr DomSelectorMethod kRepetitionEventMethods[] = {
    DomSelect<DomRepetitionEvent::InitRepetitionEvent>(DomRepetitionEvent::InitForm::Plain, "initRepetitionEvent",
                                                       "sbb-"),
    DomSelect<DomRepetitionEvent::InitRepetitionEvent>(DomRepetitionEvent::InitForm::NS, "initRepetitionEventNS",
                                                       "ssbb-"),
};
constexpr DomMethod kMessageEventMethods[] = {
    {DomCrossDocumentMessageEvent::InitCrossDocumentMessageEvent, "initCrossDocumentMessageEvent", "sbbsss-"}};
constexpr DomMethod kTimeEventMethods[] = {{DomTimeEvent::InitTimeEvent, "initTimeEvent", "s-n-"}};

}  // namespace

void DomEventAddConstants(DomObject& object) {
  DomAddIntegerConstant(object, "CAPTURING_PHASE", static_cast<int>(EventPhase::Capturing));
  DomAddIntegerConstant(object, "AT_TARGET", static_cast<int>(EventPhase::AtTarget));
  DomAddIntegerConstant(object, "BUBBLING_PHASE", static_cast<int>(EventPhase::Bubbling));
}

DomPrototypeMethods DomEventPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::Event: return {kEventMethods, {}};
    case DomPrototype::UiEvent: return {kUiEventMethods, {}};
    case DomPrototype::MouseEvent: return {kMouseEventMethods, {}};
    case DomPrototype::MutationEvent: return {kMutationEventMethods, {}};
    case DomPrototype::RepetitionEvent: return {{}, kRepetitionEventMethods};
    case DomPrototype::TimeEvent: return {kTimeEventMethods, {}};
    case DomPrototype::CrossDocumentMessageEvent: return {kMessageEventMethods, {}};
    default: return {};
  }
}

}  // namespace torvi
