// The "on..." properties of the objects that receive events.
#include "document/event_type_table.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/events/dom_event_target.h"

namespace torvi {
namespace {

/// The event type of a name "on" and an event name; None for any other name.
DomEventType HandlerType(WideView name) {
  if (!name.starts_with(u"on")) return DomEventType::None;
  return EventTypeFromHandlerName(name.substr(2));
}

bool IsFunction(EsObject* object) { return object && object->GetClassName() == "Function"; }

}  // namespace

EsGetResult DomObject::GetEventHandlerProperty(WideView name, EsExportedValue* value, DomRuntime* caller) {
  const DomEventType type = HandlerType(name);
  if (type == DomEventType::None) return EsGetResult::NotFound;
  if (!CheckRuntimes(GetDomRuntime(), caller)) return EsGetResult::SecurityError;
  if (DomEventTarget* target = GetEventTarget(); target && value) {
    if (DomEventListener* handler = target->FindHandler(type)) {
      if (!handler->function()) {
        const Status status = handler->Compile(*this);
        if (status == STATUS_NO_MEMORY) return EsGetResult::NoMemory;
        if (IsError(status)) return EsGetResult::NotFound;
      }
      if (EsObject* function = handler->function()) {
        *value = function;
        return EsGetResult::Found;
      }
    }
  }
  if (!DomEventIsHandlerName(*this, type)) return EsGetResult::NotFound;
  if (value) *value = nullptr;
  return EsGetResult::Found;
}

EsPutResult DomObject::PutEventHandlerProperty(WideView name, EsExportedValue& value, DomRuntime* caller) {
  const DomEventType type = HandlerType(name);
  if (type == DomEventType::None) return EsPutResult::NotHandled;
  if (!CheckRuntimes(GetDomRuntime(), caller)) return EsPutResult::SecurityError;
  if (const Status status = DomPutInternalValue(*this, name, value); IsError(status)) {
    if (RanOutOfMemory(status)) return EsPutResult::NoMemory;
    // A value that cannot be kept apart (an object without its runtime) is stored by the engine as any other is.
    return EsPutResult::NotHandled;
  }

  EsObject* const* object = std::get_if<EsObject*>(&value);
  const WideString* text = std::get_if<WideString>(&value);
  // The window takes only functions; anything else clears its handler.
  if (Is(DomKind::Window) && !(object && IsFunction(*object))) {
    object = nullptr;
    text = nullptr;
  }
  if (!(object && *object) && !text) {
    if (DomEventTarget* target = GetEventTarget()) target->RemoveHandler(type);
    return EsPutResult::Done;
  }

  if (!GetEventTarget()) {
    const Status status = CreateEventTarget();
    if (status == STATUS_NO_MEMORY) return EsPutResult::NoMemory;
    if (IsError(status) || !GetEventTarget()) return EsPutResult::NotHandled;
  }
  const Status status = TrapFrame::Run([&] {
    Ref<DomEventListener> listener = text ? DomEventListener::FromHandlerText(type, *text, GetEngineObject())
                                          : DomEventListener::FromHandlerFunction(type, **object, GetEngineObject());
    GetEventTarget()->AddListener(std::move(listener));
  });
  // Making a listener and adding it raise nothing but running out of memory.
  return DomOnlyMemory(status, DomPassOver::CannotFail).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
}

}  // namespace torvi
