// Mutation, repetition and time events: their fields, their init methods, and the senders that tree code calls.

#include "dom/events/mutation_events.h"

#include "document/event_type_table.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/events/environment_events.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_node.h"
#include "foundation/arithmetic.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

EsGetResult SetValue(EsExportedValue* value, EsExportedValue result) {
  if (value) *value = std::move(result);
  return EsGetResult::Found;
}

EsGetResult SetText(EsExportedValue* value, const std::optional<WideString>& text) {
  return SetValue(value, text ? EsExportedValue(*text) : EsExportedValue(nullptr));
}

WideView TextOf(const EsExportedValue& value) {
  const WideString* text = std::get_if<WideString>(&value);
  return text ? WideView(*text) : WideView();
}

bool BooleanOf(const EsExportedValue& value) {
  const bool* on = std::get_if<bool>(&value);
  return on && *on;
}

EsObject* ObjectOf(const EsExportedValue& value) {
  EsObject* const* object = std::get_if<EsObject*>(&value);
  return object ? *object : nullptr;
}

bool IsMutationType(DomEventType type) {
  return type >= DomEventType::DomSubtreeModified && type <= DomEventType::DomCharacterDataModified;
}

bool IsRepetitionType(DomEventType type) { return type >= DomEventType::Added && type <= DomEventType::Moved; }

void Mark(EsHeap& heap, DomObject* object) {
  if (object) heap.Mark(object->GetEngineObject());
}

EsCallResult WrongArguments(const DomCall& call, EsExportedValue& result) {
  return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
}

/// The node that an argument names. Nothing for null and undefined; WrongArguments for an object that is no node.
std::optional<DomObject*> NodeArgument(const EsExportedValue& value, bool& wrong) {
  wrong = false;
  EsObject* object = ObjectOf(value);
  if (!object) return std::nullopt;
  DomObject* node = DomObject::FromEngineObject(object);
  wrong = !node || !node->Is(DomKind::Node);
  return wrong ? std::nullopt : std::optional(node);
}

}  // namespace

DomMutationEvent* DomMutationEvent::Make(DomEnvironment& environment, DomEventType type) {
  auto* event =
      DomEvent::Make<DomMutationEvent>(environment.GetRuntime(), DomPrototype::MutationEvent, "MutationEvent");
  if (event) event->InitType(type, nullptr);
  return event;
}

DomMutationEvent* DomMutationEvent::MakeIfListened(DomEnvironment& environment, DomEventType type, Status& status) {
  status = STATUS_OK;
  if (!environment.IsEnabled() || !environment.HasHandlers(type)) return nullptr;
  DomMutationEvent* event = Make(environment, type);
  if (!event) status = STATUS_NO_MEMORY;
  return event;
}

void DomMutationEvent::AddConstants(DomObject& object) {
  DomAddIntegerConstant(object, "MODIFICATION", static_cast<int>(AttrChange::Modification));
  DomAddIntegerConstant(object, "ADDITION", static_cast<int>(AttrChange::Addition));
  DomAddIntegerConstant(object, "REMOVAL", static_cast<int>(AttrChange::Removal));
}

Status DomMutationEvent::Send(EsThread* thread, DomEventType type, DomNode& target, DomObject* related,
                              DomMutationEvent** made) {
  DomEnvironment* environment = target.GetEnvironment();
  if (!environment) return STATUS_OK;
  Status status = STATUS_OK;
  DomMutationEvent* event = MakeIfListened(*environment, type, status);
  if (!event) return status;
  event->SetTargetObject(&target);
  event->related_node_ = related;
  if (made) *made = event;
  const Status sent = SendEvent(*environment, *event, thread);
  return IsError(sent) ? sent : STATUS_OK;
}

Status DomMutationEvent::SendSubtreeModified(EsThread* thread, DomNode& node) {
  return Send(thread, DomEventType::DomSubtreeModified, node, nullptr);
}

Status DomMutationEvent::SendNodeInserted(EsThread* thread, DomNode& node, DomNode& parent) {
  return Send(thread, DomEventType::DomNodeInserted, node, &parent);
}

Status DomMutationEvent::SendNodeRemoved(EsThread* thread, DomNode& node, DomNode& parent) {
  return Send(thread, DomEventType::DomNodeRemoved, node, &parent);
}

Status DomMutationEvent::SendNodeRemovedFromDocument(EsThread* thread, DomNode& node) {
  return Send(thread, DomEventType::DomNodeRemovedFromDocument, node, nullptr);
}

Status DomMutationEvent::SendNodeInsertedIntoDocument(EsThread* thread, DomNode& node) {
  return Send(thread, DomEventType::DomNodeInsertedIntoDocument, node, nullptr);
}

Status DomMutationEvent::SendAttrModified(EsThread* thread, DomNode& element, DomNode* attribute, AttrChange change,
                                          WideView name, WideView previous, WideView value) {
  DomEnvironment* environment = element.GetEnvironment();
  if (!environment) return STATUS_OK;
  Status status = STATUS_OK;
  DomMutationEvent* event = MakeIfListened(*environment, DomEventType::DomAttrModified, status);
  if (!event) return status;
  event->SetTargetObject(&element);
  event->related_node_ = attribute;
  event->attr_change_ = change;
  event->attr_name_ = WideString(name);
  event->prev_value_ = WideString(previous);
  event->new_value_ = WideString(value);
  const Status sent = SendEvent(*environment, *event, thread);
  return IsError(sent) ? sent : STATUS_OK;
}

Status DomMutationEvent::SendCharacterDataModified(EsThread* thread, DomNode& node, WideView previous, WideView value) {
  DomEnvironment* environment = node.GetEnvironment();
  if (!environment) return STATUS_OK;
  Status status = STATUS_OK;
  DomMutationEvent* event = MakeIfListened(*environment, DomEventType::DomCharacterDataModified, status);
  if (!event) return status;
  event->SetTargetObject(&node);
  event->prev_value_ = WideString(previous);
  event->new_value_ = WideString(value);
  const Status sent = SendEvent(*environment, *event, thread);
  return IsError(sent) ? sent : STATUS_OK;
}

EsGetResult DomMutationEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::AttrChange: return SetValue(value, static_cast<double>(attr_change_));
    case DomAtom::AttrName: return SetText(value, attr_name_);
    case DomAtom::PrevValue: return SetText(value, prev_value_);
    case DomAtom::NewValue: return SetText(value, new_value_);
    case DomAtom::RelatedNode: return DomEventSetObject(related_node_, value);
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

void DomMutationEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  Mark(heap, related_node_);
}

EsCallResult DomMutationEvent::InitMutationEvent(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, kKind, result)) return *answer;
  if (auto answer = DomCheckArguments(call, "sbbOsssn", result)) return *answer;
  auto& event = *static_cast<DomMutationEvent*>(call.This());
  event.InitByName(TextOf(call.Argument(0)),
                   {.bubbles = BooleanOf(call.Argument(1)), .cancelable = BooleanOf(call.Argument(2))});
  if (!IsMutationType(event.GetType())) return EsCallResult::Value;

  // The node is checked before anything is stored, so that a refused one is not kept.
  bool wrong = false;
  const std::optional<DomObject*> related = NodeArgument(call.Argument(3), wrong);
  if (wrong) return WrongArguments(call, result);
  if (related) event.related_node_ = *related;
  const double* change = std::get_if<double>(&call.Argument(7));
  const int code = change ? SaturateCast<int>(*change) : 0;
  event.attr_change_ = code == static_cast<int>(AttrChange::Addition) || code == static_cast<int>(AttrChange::Removal)
                           ? static_cast<AttrChange>(code)
                           : AttrChange::Modification;
  event.prev_value_ = WideString(TextOf(call.Argument(4)));
  event.new_value_ = WideString(TextOf(call.Argument(5)));
  event.attr_name_ = WideString(TextOf(call.Argument(6)));
  return EsCallResult::Value;
}

DomRepetitionEvent* DomRepetitionEvent::Make(DomEnvironment& environment, DomEventType type) {
  auto* event =
      DomEvent::Make<DomRepetitionEvent>(environment.GetRuntime(), DomPrototype::RepetitionEvent, "RepetitionEvent");
  if (!event) return nullptr;
  event->InitType(type, nullptr);
  event->Set(DomEventFlag::Bubbles, false);
  event->Set(DomEventFlag::Cancelable, false);
  return event;
}

EsGetResult DomRepetitionEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::RelatedNode) return DomEventSetObject(element_, value);
  return DomEvent::GetByAtom(atom, value, access);
}

void DomRepetitionEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  Mark(heap, element_);
}

EsCallResult DomRepetitionEvent::InitRepetitionEvent(const DomCall& call, EsExportedValue& result, InitForm form) {
  const bool with_namespace = form == InitForm::NS;
  if (auto answer = DomCheckThis(call, kKind, result)) return *answer;
  if (auto answer = DomCheckArguments(call, with_namespace ? "ssbbO" : "sbbO", result)) return *answer;
  auto& event = *static_cast<DomRepetitionEvent*>(call.This());
  const size_t first = with_namespace ? 1 : 0;
  event.InitByName(TextOf(call.Argument(first)),
                   {.bubbles = BooleanOf(call.Argument(first + 1)), .cancelable = BooleanOf(call.Argument(first + 2))});
  if (!IsRepetitionType(event.GetType())) return EsCallResult::Value;
  bool wrong = false;
  const std::optional<DomObject*> element = NodeArgument(call.Argument(first + 3), wrong);
  if (wrong) return WrongArguments(call, result);
  event.element_ = element.value_or(nullptr);
  return EsCallResult::Value;
}

EsGetResult DomTimeEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::View: return DomEventSetObject(view_, value);
    case DomAtom::Detail: return SetValue(value, static_cast<double>(detail_));
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

void DomTimeEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  Mark(heap, view_);
}

EsCallResult DomTimeEvent::InitTimeEvent(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, kKind, result)) return *answer;
  if (auto answer = DomCheckArguments(call, "sOn", result)) return *answer;
  auto& event = *static_cast<DomTimeEvent*>(call.This());
  DomObject* view = DomObject::FromEngineObject(ObjectOf(call.Argument(1)));
  if (view && view->Is(DomKind::Window)) event.view_ = view;
  const double* detail = std::get_if<double>(&call.Argument(2));
  event.detail_ = detail ? SaturateCast<int>(*detail) : 0;
  // The method has no say in bubbling and cancelling, so the event travels as the table says its type does.
  const WideView name = TextOf(call.Argument(0));
  const EventTypeFlags flags = EventTypeFlagsOf(EventTypeFromName(name));
  event.InitByName(name,
                   {.bubbles = flags.Has(EventTypeFlag::Bubbles), .cancelable = flags.Has(EventTypeFlag::Cancelable)});
  return EsCallResult::Value;
}

}  // namespace torvi
