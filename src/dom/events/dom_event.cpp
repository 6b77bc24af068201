// Event objects: their state, what scripts read and write on them, and the default action that ends a dispatch.

#include "dom/events/dom_event.h"

#include "document/document_parts.h"
#include "document/element_event.h"
#include "document/event_type_table.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "dom/core/dom_exception.h"
#include "dom/dom_environment.h"
#include "dom/events/environment_events.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

bool IsTextNode(const DomObject& object) {
  if (!object.Is(DomKind::Node)) return false;
  const DomNodeType type = static_cast<const DomNode&>(object).GetNodeType();
  return type == DomNodeType::Text || type == DomNodeType::CdataSection;
}

}  // namespace

EsGetResult DomEventSetObject(DomObject* object, EsExportedValue* value) {
  if (value) *value = object ? EsExportedValue(object->GetEngineObject()) : EsExportedValue(nullptr);
  return EsGetResult::Found;
}

// Null and objects that are not text go straight through DomEventSetObject. For text the parent's
// node object is fetched from the environment, and running out of memory there is the one way this
// fails.
EsGetResult DomEventSetNodePastText(DomObject* node, EsExportedValue* value) {
  if (!node || !IsTextNode(*node)) return DomEventSetObject(node, value);
  // A text node stands for the element that holds it.
  HtmlElement* text = static_cast<DomNode*>(node)->GetTreeElement();
  HtmlElement* parent = text ? text->ParentActual() : nullptr;
  DomEnvironment* environment = node->GetEnvironment();
  // Text without a parent element, or directly under the tree's root, reads as null: the root is
  // no element that a script should get here.
  if (!parent || parent->IsRoot() || !environment) return DomEventSetObject(nullptr, value);
  DomNode* parent_node = nullptr;
  if (IsError(environment->GetNodeObject(*parent, parent_node))) return EsGetResult::NoMemory;
  return DomEventSetObject(parent_node, value);
}

// Touches only the two flags that the type table decides; other flags, such as Synthetic or
// HoldsLoad, keep what they were given before.
void DomEvent::InitType(DomEventType type, DomObject* target, DomObject* real_target) {
  type_ = type;
  const EventTypeFlags flags = EventTypeFlagsOf(type);
  Set(DomEventFlag::Bubbles, flags.Has(EventTypeFlag::Bubbles));
  Set(DomEventFlag::Cancelable, flags.Has(EventTypeFlag::Cancelable));
  target_ = target;
  real_target_ = real_target;
}

// A name that the table does not know makes the event Custom and is kept as the script wrote it. A
// known name clears any earlier custom name, so initialising the same object twice leaves nothing
// stale. The targets are not touched.
void DomEvent::InitByName(WideView name, EventInitFlags flags) {
  const DomEventType type = EventTypeFromName(name);
  type_ = type == DomEventType::None ? DomEventType::Custom : type;
  custom_name_ = type_ == DomEventType::Custom ? WideString(name) : WideString();
  Set(DomEventFlag::Bubbles, flags.bubbles);
  Set(DomEventFlag::Cancelable, flags.cancelable);
}

WideString DomEvent::GetTypeName() const {
  if (type_ == DomEventType::Custom) return custom_name_;
  const std::string_view name = EventTypeName(type_);
  return WideString(name.begin(), name.end());
}

HtmlElement* DomEvent::GetTargetElement() const {
  // An element of an SVG use's instance takes events as a node does.
  const auto element_of = [](const DomObject* object) {
    return object && (object->Is(DomKind::Node) || object->Is(DomKind::NodeLike))
               ? static_cast<const DomNode*>(object)->GetTreeElement()
               : nullptr;
  };
  // The real target decides alone once it is set: if it has no element the answer is null, and the
  // addressed target is not tried.
  if (real_target_) return element_of(real_target_);
  DomEnvironment* environment = GetEnvironment();
  // An event addressed to the document concerns the document element, so this test has to come
  // before the general lookup.
  if (environment && target_ && target_ == environment->GetDocument()) {
    const LogicalDocument* logical = environment->GetLogicalDocument();
    return logical ? logical->document_element() : nullptr;
  }
  return element_of(target_);
}

// Hands the finished event to the element's own handling, with a record of how far it travelled,
// and then lets go of the document's load if the event held it. Custom and None types have no
// built-in behaviour and return at once.
Status DomEvent::DefaultAction(bool) {
  if (type_ == DomEventType::Custom || type_ == DomEventType::None) return STATUS_OK;
  DomEnvironment* environment = GetEnvironment();
  // The kind of the addressed target is tested first, so an event sent to a window has no element
  // here even when its real target is one.
  HtmlElement* element =
      target_ && (target_->Is(DomKind::Node) || target_->Is(DomKind::NodeLike)) ? GetTargetElement() : nullptr;
  DocumentParts* document = environment ? environment->GetDocumentParts() : nullptr;
  if (element && document) {
    ElementEvent event{.type = type_,
                       .target = element,
                       .modifiers = GetModifiers().ToBits(),
                       .prevented = IsCancelled(),
                       .synthetic = Has(DomEventFlag::Synthetic),
                       .thread = thread_};
    // Turns the stopping place into what the elements heard. Stopped while capturing, the event
    // counts as heard by none; stopped at a DIV while bubbling, it counts as heard up to that DIV.
    // In the remaining cases heard_by keeps its default.
    if (stopped_at_) {
      // Stopped at the document while bubbling, the event passed every element on its way there.
      const bool at_document = !stopped_at_->Is(DomKind::Node) && !stopped_at_->Is(DomKind::NodeLike);
      HtmlElement* stopped = at_document ? nullptr : static_cast<DomNode*>(stopped_at_)->GetTreeElement();
      if (stopped_phase_ == EventPhase::Capturing) {
        event.heard_by = ElementEvent::HeardBy::None;
      } else if (stopped && !stopped->IsRoot()) {
        event.heard_by = ElementEvent::HeardBy::UpTo;
        event.stopped_at = stopped;
      }
    }
    FillElementEvent(event);
    // A position of (0, 0) counts as not filled in: with an offset of (12, 5) the position becomes
    // (12, 5), while two zero points stay as they are.
    if (event.position == Point{} && event.offset != Point{}) event.position = event.offset;
    element->HandleEvent(*document, event);
  }
  if (Has(DomEventFlag::HoldsLoad) && environment) {
    // Cleared before the release, so a second call cannot release the same hold again.
    Set(DomEventFlag::HoldsLoad, false);
    environment->GetEvents().ReleaseLoadEvent();
  }
  return STATUS_OK;
}

// The event holds these objects by plain pointers, so marking them is what keeps them alive as
// long as the event is reachable.
void DomEvent::GCTrace(EsHeap& heap) {
  for (DomObject* object : {target_, real_target_, current_target_, stopped_at_})
    if (object) heap.Mark(object->GetEngineObject());
}

EsGetResult DomEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // A null value only asks whether the name exists, as PutByAtom does below; the answer is then
  // Found with nothing written.
  const auto set = [value](EsExportedValue result) {
    if (value) *value = std::move(result);
    return EsGetResult::Found;
  };
  switch (atom) {
    case DomAtom::Type: return set(GetTypeName());
    case DomAtom::Bubbles: return set(Has(DomEventFlag::Bubbles));
    case DomAtom::Cancelable: return set(Has(DomEventFlag::Cancelable));
    case DomAtom::CancelBubble: return set(IsPropagationStopped());
    case DomAtom::ReturnValue:
      // Until a script assigns returnValue the event does not have the property, so reading it
      // does not yield a made-up true or false.
      if (!Has(DomEventFlag::ReturnValueSet)) return EsGetResult::NotFound;
      return set(Has(DomEventFlag::ReturnValue));
    case DomAtom::Target: return DomEventSetObject(target_, value);
    case DomAtom::CurrentTarget: return DomEventSetObject(current_target_, value);
    case DomAtom::SrcElement: return DomEventSetNodePastText(target_, value);
    case DomAtom::EventPhase:
      // The phase is derived on reading: whenever the current target is the target itself it reads
      // as AtTarget, whatever phase_ holds.
      return set(static_cast<double>(target_ && target_ == current_target_ ? EventPhase::AtTarget : phase_));
    case DomAtom::TimeStamp: return set(0.0);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomEvent::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::ReturnValue || atom == DomAtom::CancelBubble) {
    const bool* on = std::get_if<bool>(&value);
    if (!on) return EsPutResult::NeedBoolean;
    if (atom == DomAtom::CancelBubble) {
      // Assigning false takes an earlier stop back, unlike stopPropagation, which can only set the
      // flag.
      Set(DomEventFlag::PropagationStopped, *on);
    } else {
      Set(DomEventFlag::ReturnValueSet);
      Set(DomEventFlag::ReturnValue, *on);
      // The flag is the opposite of the value: returnValue = false prevents the default action,
      // and true undoes an earlier prevention. IsCancelled still asks for Cancelable as well.
      Set(DomEventFlag::DefaultPrevented, !*on);
    }
    return EsPutResult::Done;
  }
  // A name the event reads is read-only: the write is dropped, the way assignments to read-only properties are,
  // since libraries copy their own fields (target, pageX...) onto events of other kinds and carry on.
  if (GetByAtom(atom, nullptr, access) == EsGetResult::Found) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

}  // namespace torvi
