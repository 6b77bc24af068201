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

bool IsMutationType(DomEventType type) {
  return type >= DomEventType::DomSubtreeModified && type <= DomEventType::DomCharacterDataModified;
}

bool IsRepetitionType(DomEventType type) { return type >= DomEventType::Added && type <= DomEventType::Moved; }

EsObject* EngineObjectOf(DomObject* object) { return object ? object->GetEngineObject() : nullptr; }

EsGetResult SetObject(EsObject* object, EsExportedValue* value) {
  if (value) *value = object ? EsExportedValue(object) : EsExportedValue(nullptr);
  return EsGetResult::Found;
}

/// WRONG_ARGUMENTS_ERR for an object that is no node. The object is kept all the same, as the init methods store
/// their argument before they check it.
DomResult<void> CheckNodeArgument(EsObject* object) {
  DomObject* node = DomObject::FromEngineObject(object);
  if (!node || !node->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  return {};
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
  event->related_node_ = EngineObjectOf(related);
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
  event->related_node_ = EngineObjectOf(attribute);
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
    case DomAtom::RelatedNode: return SetObject(related_node_, value);
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

void DomMutationEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  heap.Mark(related_node_);
}

DomResult<void> DomMutationEvent::initMutationEvent(WideView type, bool bubbles, bool cancelable, EsObject* related,
                                                    WideView previous, WideView value, WideView name, double change) {
  InitByName(type, {.bubbles = bubbles, .cancelable = cancelable});
  if (!IsMutationType(GetType())) return {};
  // Null and undefined leave the related node as it was.
  if (related) {
    related_node_ = related;
    if (DomResult<void> checked = CheckNodeArgument(related); !checked.ok()) return checked.failure();
  }
  const int code = SaturateCast<int>(change);
  attr_change_ = code == static_cast<int>(AttrChange::Addition) || code == static_cast<int>(AttrChange::Removal)
                     ? static_cast<AttrChange>(code)
                     : AttrChange::Modification;
  prev_value_ = WideString(previous);
  new_value_ = WideString(value);
  attr_name_ = WideString(name);
  return {};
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
  if (atom == DomAtom::RelatedNode) return SetObject(element_, value);
  return DomEvent::GetByAtom(atom, value, access);
}

void DomRepetitionEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  heap.Mark(element_);
}

DomResult<void> DomRepetitionEvent::initRepetitionEvent(WideView type, bool bubbles, bool cancelable,
                                                        EsObject* element) {
  InitByName(type, {.bubbles = bubbles, .cancelable = cancelable});
  if (!IsRepetitionType(GetType())) return {};
  element_ = element;
  return element ? CheckNodeArgument(element) : DomResult<void>();
}

DomResult<void> DomRepetitionEvent::initRepetitionEventNS(WideView, WideView type, bool bubbles, bool cancelable,
                                                          EsObject* element) {
  return initRepetitionEvent(type, bubbles, cancelable, element);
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
  heap.Mark(EngineObjectOf(view_));
}

DomResult<void> DomTimeEvent::initTimeEvent(WideView type, EsObject* view_object, double detail) {
  DomObject* view = DomObject::FromEngineObject(view_object);
  if (view && view->Is(DomKind::Window)) view_ = view;
  detail_ = SaturateCast<int>(detail);
  // The method has no say in bubbling and cancelling, so the event travels as the table says its type does.
  const EventTypeFlags flags = EventTypeFlagsOf(EventTypeFromName(type));
  InitByName(type, {.bubbles = flags.Has(EventTypeFlag::Bubbles), .cancelable = flags.Has(EventTypeFlag::Cancelable)});
  return {};
}

}  // namespace torvi
