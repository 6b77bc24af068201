#pragma once

#include "document/event_type_table.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "dom/events/dom_event_listener.h"
#include "foundation/containers/flags.h"
#include "prefs/input/keys.h"

namespace torvi {

class DomEnvironment;
class EventThread;
class HtmlElement;
struct ElementEvent;

/// The states of an event that scripts and its journey change.
enum class DomEventFlag : uint16_t {
  Bubbles = 1u << 0,
  PropagationStopped = 1u << 1,
  Cancelable = 1u << 3,
  DefaultPrevented = 1u << 4,
  ReturnValue = 1u << 5,
  ReturnValueSet = 1u << 6,
  Synthetic = 1u << 7,    ///< A script dispatched it, or it interrupts a running script.
  HoldsLoad = 1u << 8,    ///< A window-level load that keeps the document's load events open until it is done.
  WindowLevel = 1u << 9,  ///< Sent by the document to its window.
};
using DomEventFlags = Flags<DomEventFlag>;

/// The flags that a script's initEvent and its relatives give an event.
struct EventInitFlags {
  bool bubbles = false;
  bool cancelable = false;
};

/// An event as scripts see it, made by a script or by the engine, and carried along its path by an EventThread.
class DomEvent : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::Event;

  DomEvent() = default;
  /// Binds a new event object of the class to the runtime. Null when memory runs out.
  template <class Event>
  static Event* Make(DomRuntime& runtime, DomPrototype prototype, std::string_view class_name) {
    std::unique_ptr<Event> event(new (std::nothrow) Event);
    return event ? Bind(std::move(event), runtime, runtime.GetPrototype(prototype), class_name) : nullptr;
  }

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  /// No event class answers other names than its atoms, so a method name goes to the prototype at once.
  bool MayFindName(EsAtom& name) override { return MayFindAtomOrInternalValue(name); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  /// For events that the engine makes: the table gives bubbling and cancelability.
  void InitType(DomEventType type, DomObject* target, DomObject* real_target = nullptr);
  /// As a script's initEvent: the name decides the type, and the flags are the script's.
  void InitByName(WideView name, EventInitFlags flags);
  void SetCustomName(WideView name) { custom_name_ = name; }

  DomEventType GetType() const { return type_; }
  DomEventType GetTypeForListeners() const { return EventTypeForListeners(type_); }
  WideView GetCustomName() const { return custom_name_; }
  /// What "type" reads.
  WideString GetTypeName() const;

  DomEventFlags flags() const { return flags_; }
  bool Has(DomEventFlag flag) const { return flags_.Has(flag); }
  void Set(DomEventFlag flag, bool on = true) { flags_.Set(flag, on); }
  bool IsPropagationStopped() const { return Has(DomEventFlag::PropagationStopped); }
  bool IsDefaultPrevented() const { return Has(DomEventFlag::DefaultPrevented); }
  bool IsCancelled() const { return Has(DomEventFlag::Cancelable) && IsDefaultPrevented(); }
  void PreventDefault() { Set(DomEventFlag::DefaultPrevented); }
  void StopPropagation() { Set(DomEventFlag::PropagationStopped); }

  // The methods of scripts.
  DomResult<void> preventDefault();
  DomResult<void> stopPropagation();
  DomResult<void> initEvent(WideView type, bool bubbles, bool cancelable);

  EventPhase GetPhase() const { return phase_; }
  void SetPhase(EventPhase phase) { phase_ = phase; }
  /// The object that the event is addressed to.
  DomObject* GetTargetObject() const { return target_; }
  void SetTargetObject(DomObject* target) { target_ = target; }
  DomObject* GetRealTarget() const { return real_target_; }
  DomObject* GetCurrentTarget() const { return current_target_; }
  void SetCurrentTarget(DomObject* target) { current_target_ = target; }
  EventThread* GetThread() const { return thread_; }
  void SetThread(EventThread* thread) { thread_ = thread; }
  /// Where a listener stopped the propagation, once it did: what lay beyond on the path did not hear the event.
  void NoteStoppedAt(DomObject& object, EventPhase phase) {
    stopped_at_ = &object;
    stopped_phase_ = phase;
  }
  DomObject* GetStoppedAt() const { return stopped_at_; }

  /// The element that the default action concerns, if any.
  HtmlElement* GetTargetElement() const;
  /// Runs once a dispatch is over, or when its thread was cancelled.
  virtual Status DefaultAction(bool cancelled);
  /// The modifier keys that were held, for the default action.
  virtual KeyModifiers GetModifiers() const { return {}; }

  void GCTrace(EsHeap& heap) override;

 protected:
  /// The fields that the default action takes from mouse and key events.
  virtual void FillElementEvent(ElementEvent&) const {}

 private:
  DomEventType type_ = DomEventType::None;
  WideString custom_name_;
  DomEventFlags flags_;
  EventPhase phase_ = EventPhase::Capturing;
  DomObject* target_ = nullptr;
  DomObject* real_target_ = nullptr;
  DomObject* current_target_ = nullptr;
  DomObject* stopped_at_ = nullptr;
  EventPhase stopped_phase_ = EventPhase::Capturing;
  EventThread* thread_ = nullptr;
};

/// Reads an object property of an event: the object, or null.
EsGetResult DomEventSetObject(DomObject* object, EsExportedValue* value);
/// The same, with a text node replaced by the nearest element that holds it.
EsGetResult DomEventSetNodePastText(DomObject* node, EsExportedValue* value);

}  // namespace torvi
