// User-interface, mouse and key events: their fields, what scripts read of them, and how the engine makes them.

#include "dom/events/ui_events.h"

#include "document/document_parts.h"
#include "document/document_view.h"
#include "document/element_event.h"
#include "dom/dom_environment.h"
#include "dom/events/key_codes.h"
#include "dom/events/mutation_events.h"
#include "dom/html/dom_geometry.h"
#include "dom/nodes/dom_node.h"
#include "foundation/strings/ascii.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

// A null `value` asks only whether the property exists: the answer is Found and the result is
// dropped. Getters that must work for their result therefore test `value` first and pass a dummy.
EsGetResult SetValue(EsExportedValue* value, EsExportedValue result) {
  if (value) *value = std::move(result);
  return EsGetResult::Found;
}

EsGetResult SetNumber(EsExportedValue* value, int number) { return SetValue(value, static_cast<double>(number)); }

/// The modifier key that a property names, if it names one.
std::optional<KeyModifier> ModifierOf(DomAtom atom) {
  switch (atom) {
    case DomAtom::CtrlKey: return KeyModifier::Ctrl;
    case DomAtom::ShiftKey: return KeyModifier::Shift;
    case DomAtom::AltKey: return KeyModifier::Alt;
    case DomAtom::MetaKey: return KeyModifier::Meta;
    default: return std::nullopt;
  }
}

// Relies on the wheel types standing side by side in DomEventType. A type put between these two
// counts as a wheel type, both for "wheelDelta" and in FillElementEvent.
bool IsWheel(DomEventType type) { return type >= DomEventType::MouseWheel && type <= DomEventType::MouseWheelVertical; }

// The types whose detail FillElementEvent passes on as a click count.
bool IsClickLike(DomEventType type) {
  return type == DomEventType::Click || type == DomEventType::MouseDown || type == DomEventType::MouseUp ||
         type == DomEventType::DblClick;
}

template <class Event>
Event* MakeIn(DomEnvironment& environment, DomPrototype prototype, std::string_view class_name) {
  return DomEvent::Make<Event>(environment.GetRuntime(), prototype, class_name);
}

}  // namespace

// `view_` is a plain pointer, so this mark is how the event keeps the window's engine object
// alive. An override has to call its base as well, or what the base holds goes unmarked.
void DomUIEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  if (view_) heap.Mark(view_->GetEngineObject());
}

EsGetResult DomUIEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::View: return DomEventSetObject(view_, value);
    case DomAtom::Detail: return SetNumber(value, detail_);
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

void DomMouseEvent::GCTrace(EsHeap& heap) {
  DomUIEvent::GCTrace(heap);
  if (related_target_) heap.Mark(related_target_->GetEngineObject());
}

// Adds the scroll position of the moment of reading, not that of the event. Client (10, 20) in a
// view scrolled by (0, 300) gives (10, 320), and another value once the view has scrolled on.
Point DomMouseEvent::GetPagePosition() const {
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
  return document ? fields_.client + document->GetView().GetScrollPosition() : Point{};
}

// Zero without a target element, and the plain client position when the target has no layout box.
// Otherwise the offset within the target is added to the target's own offset origin: (5, 7) in an
// element at (100, 40) gives (105, 47).
Point DomMouseEvent::GetElementPosition() const {
  HtmlElement* element = GetTargetElement();
  if (!element) return {};
  const DocumentContext context(DomEnvironment::DocumentPartsOf(*this));
  if (context.parts && element->layout_box()) {
    const Rect offset = DomGetGeometry(*element, context, RectKind::Offset);
    return fields_.offset + offset.Origin();
  }
  return fields_.client;
}

EsGetResult DomMouseEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // Modifier properties are answered here as booleans, so the switch below need not list them.
  if (const auto modifier = ModifierOf(atom)) return SetValue(value, fields_.modifiers.Has(*modifier));
  const DomEventType type = GetType();
  switch (atom) {
    case DomAtom::ScreenX: return SetNumber(value, fields_.screen.x);
    case DomAtom::ScreenY: return SetNumber(value, fields_.screen.y);
    case DomAtom::ClientX: return SetNumber(value, fields_.client.x);
    case DomAtom::ClientY: return SetNumber(value, fields_.client.y);
    case DomAtom::OffsetX: return SetNumber(value, fields_.offset.x);
    case DomAtom::OffsetY: return SetNumber(value, fields_.offset.y);
    case DomAtom::Button: return SetNumber(value, fields_.button);
    case DomAtom::RelatedTarget: return DomEventSetObject(related_target_, value);
    // "fromElement" and "toElement" are the target and the related target, swapped by direction:
    // on mouseover the pointer comes from the related target, on mouseout it goes there. Other
    // types have neither property.
    case DomAtom::FromElement:
      if (type == DomEventType::MouseOver) return DomEventSetNodePastText(related_target_, value);
      if (type == DomEventType::MouseOut) return DomEventSetNodePastText(GetTargetObject(), value);
      return EsGetResult::NotFound;
    case DomAtom::ToElement:
      if (type == DomEventType::MouseOver) return DomEventSetNodePastText(GetTargetObject(), value);
      if (type == DomEventType::MouseOut) return DomEventSetNodePastText(related_target_, value);
      return EsGetResult::NotFound;
    // The positions that need the view or the layout are worked out only when a value is wanted; a
    // mere question of existence costs nothing.
    case DomAtom::PageX: return SetNumber(value, value ? GetPagePosition().x : 0);
    case DomAtom::PageY: return SetNumber(value, value ? GetPagePosition().y : 0);
    case DomAtom::X: return SetNumber(value, value ? GetElementPosition().x : 0);
    case DomAtom::Y: return SetNumber(value, value ? GetElementPosition().y : 0);
    // Counts buttons from 1 where "button" counts from 0, so button 2 reads as 3 here.
    case DomAtom::Which: return SetNumber(value, fields_.button + 1);
    case DomAtom::KeyCode: return SetNumber(value, 0);
    case DomAtom::WheelDelta:
      if (!IsWheel(type)) return EsGetResult::NotFound;
      // The sign turns round and each step counts 40: a detail of 3 reads as -120, one of -3 as
      // 120.
      return SetNumber(value, detail() * -40);
    default: return DomUIEvent::GetByAtom(atom, value, access);
  }
}

void DomMouseEvent::FillElementEvent(ElementEvent& event) const {
  // The related target may be some other object than a node, so its kind is tested before the
  // cast.
  const auto* related =
      related_target_ && related_target_->Is(DomKind::Node) ? static_cast<const DomNode*>(related_target_) : nullptr;
  event.related = related ? related->GetTreeElement() : nullptr;
  event.offset = fields_.offset;
  event.position = GetPagePosition();
  event.button = fields_.button;
  // The detail means wheel steps for one group of types and clicks for the other, so each is
  // copied only for its own types. The engine gets the wheel detail unscaled, without the -40 that
  // scripts see.
  if (IsWheel(GetType())) event.wheel_delta = detail();
  if (IsClickLike(GetType())) event.click_count = detail();
}

EsGetResult DomKeyEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (const auto modifier = ModifierOf(atom)) return SetValue(value, modifiers_.Has(*modifier));
  // Names other than the two key codes go straight to DomEvent; a key event is no DomUIEvent and
  // has no view or detail.
  if (atom != DomAtom::KeyCode && atom != DomAtom::Which) return DomEvent::GetByAtom(atom, value, access);
  // What a script dispatched it reads as it wrote it.
  if (Has(DomEventFlag::Synthetic)) return SetNumber(value, static_cast<char16_t>(key_));
  // For an engine event the two properties may differ, since KeyEventCode weighs the key, the
  // event's type and the property asked for.
  const KeyCodeProperty property = atom == DomAtom::KeyCode ? KeyCodeProperty::KeyCode : KeyCodeProperty::Which;
  return SetNumber(value, KeyEventCode(key_, GetType(), property));
}

void DomKeyEvent::FillElementEvent(ElementEvent& event) const { event.key = static_cast<int>(key_); }

// Chooses the class by ranges of DomEventType, so the order of that enum matters here. Apart from
// the repetition event, whose Make takes the type, the events are not given their type in this
// function.
DomEvent* MakeEngineEvent(DomEnvironment& environment, const DomEventData& data, DomObject* related_target) {
  const DomEventType type = data.type;
  DomObject& window = environment.GetWindow();
  // A submit event is a mouse event too, so scripts can read a button and modifiers from it.
  if (IsMouseEvent(type) || type == DomEventType::Submit) {
    auto* event = MakeIn<DomMouseEvent>(environment, DomPrototype::MouseEvent, "MouseEvent");
    if (!event) return nullptr;
    event->InitFields(&window, data.detail);
    event->SetFields({.screen = data.screen,
                      .client = data.client,
                      .offset = data.offset,
                      .modifiers = data.modifiers,
                      .button = data.button},
                     related_target);
    return event;
  }
  if (type >= DomEventType::KeyPress && type <= DomEventType::KeyUp) {
    // Key events use the general Event prototype and differ from plain events only by their class
    // name and the properties that DomKeyEvent answers.
    auto* event = MakeIn<DomKeyEvent>(environment, DomPrototype::Event, "KeyEvent");
    if (event) event->SetFields(data.modifiers, data.key);
    return event;
  }
  if (type >= DomEventType::DomFocusIn && type <= DomEventType::DomActivate) {
    auto* event = MakeIn<DomUIEvent>(environment, DomPrototype::UiEvent, "UIEvent");
    if (event) event->InitFields(&window, data.detail);
    return event;
  }
  if (type >= DomEventType::Added && type <= DomEventType::Moved) {
    DomRepetitionEvent* event = DomRepetitionEvent::Make(environment, type);
    // For these types the related target is the element that the event reports.
    if (event) event->SetElement(related_target);
    return event;
  }
  if (type >= DomEventType::BeginEvent && type <= DomEventType::RepeatEvent) {
    auto* event = MakeIn<DomTimeEvent>(environment, DomPrototype::TimeEvent, "TimeEvent");
    if (event) event->InitFields(&window, data.detail);
    return event;
  }
  // Types outside the ranges above get a plain event; detail, positions and related target are
  // dropped.
  return MakeIn<DomEvent>(environment, DomPrototype::Event, "Event");
}

Status DomCreateEvent(DomRuntime& runtime, WideView type, DomEvent*& event) {
  using namespace std::string_view_literals;
  // "uievents" and "UIEvents" both match the module name, but "uievent" matches nothing, since the
  // interface name must be exact.
  const auto names = [type](std::u16string_view module, std::u16string_view interface) {
    return EqualsIgnoreCase(type, module) || type == interface;
  };
  // Cleared first, so that the caller finds null after either failure.
  event = nullptr;
  if (names(u"UIEVENTS"sv, u"UIEvent"sv))
    event = DomEvent::Make<DomUIEvent>(runtime, DomPrototype::UiEvent, "UIEvent");
  else if (names(u"MOUSEEVENTS"sv, u"MouseEvent"sv))
    event = DomEvent::Make<DomMouseEvent>(runtime, DomPrototype::MouseEvent, "MouseEvent");
  else if (names(u"MUTATIONEVENTS"sv, u"MutationEvent"sv))
    event = DomEvent::Make<DomMutationEvent>(runtime, DomPrototype::MutationEvent, "MutationEvent");
  else if (names(u"HTMLEVENTS"sv, u"Event"sv) || EqualsIgnoreCase(type, u"EVENTS"sv))
    event = DomEvent::Make<DomEvent>(runtime, DomPrototype::Event, "Event");
  else
    return STATUS_NOT_SUPPORTED;
  if (!event) return STATUS_NO_MEMORY;
  // Marks the event as a script's, whatever its class; MakeEngineEvent sets no such flag.
  event->Set(DomEventFlag::Synthetic);
  return STATUS_OK;
}

}  // namespace torvi
