#pragma once

#include "document/dom_event_type.h"
#include "foundation/containers/ref.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DomEvent;
class DomEventTarget;
class DomObject;
class EsHeap;
class EsObject;
class EsThread;

/// The phase of an event's journey at a target. Any is used only to ask whether a target listens at all.
enum class EventPhase : uint8_t { Capturing = 1, AtTarget = 2, Bubbling = 3, Any = 4 };

/// An engine component that listens to events of a target.
class DomNativeListener {
 public:
  virtual ~DomNativeListener() = default;
  virtual bool Wants(DomEventType type, WideView name, EventPhase phase) const = 0;
  virtual Status HandleEvent(DomEvent& event) = 0;
  virtual void OnAdded(DomEventTarget&) {}
  virtual void OnRemoved(DomEventTarget&) {}
};

/// One listener of a target: a script function (or an object with a handleEvent method), a handler written as
/// text in markup or assigned to an "on" property, or a native listener.
class DomEventListener : public RefCounted<DomEventListener> {
 public:
  /// What addEventListener registers. A custom type keeps its name.
  static Ref<DomEventListener> FromFunction(DomEventType type, WideView name, bool capture, EsObject& function);
  /// A handler, compiled when it is first needed. `this_object` owns the handler; a handler whose false result
  /// prevents nothing (as on SVG elements) says so.
  static Ref<DomEventListener> FromHandlerText(DomEventType type, WideView text, EsObject* this_object,
                                               bool false_prevents_default = true);
  static Ref<DomEventListener> FromHandlerFunction(DomEventType type, EsObject& function, EsObject* this_object);
  /// The native listener must outlive its registration.
  static Ref<DomEventListener> FromNative(DomNativeListener& native);

  DomEventType type() const { return type_; }
  WideView custom_name() const { return custom_name_; }
  bool capture() const { return capture_; }
  bool is_handler() const { return is_handler_; }
  bool false_prevents_default() const { return false_prevents_default_; }
  bool is_native() const { return native_ != nullptr; }
  EsObject* function() const { return function_; }
  EsObject* this_object() const { return this_object_; }
  WideView source_text() const { return source_text_; }

  /// Custom names match ignoring case here, though equality compares them exactly.
  bool Wants(DomEventType type, WideView name, EventPhase phase) const;
  /// A target keeps one handler per type, and one listener per function, type and capture flag.
  bool Equals(const DomEventListener& other) const;

  /// Compiles handler text against the target whose listener this is. STATUS_ERROR when it does not compile: the
  /// text stays, to be tried again with the next event.
  Status Compile(DomObject& target);
  /// Starts the listener's call in a thread that runs before `interrupted` (else the event's own thread) goes on.
  Status HandleEvent(DomEvent& event, EsThread* interrupted);
  void Trace(EsHeap& heap) const;

  void OnAdded(DomEventTarget& target);
  void OnRemoved(DomEventTarget& target);

 private:
  DomEventListener() = default;

  DomEventType type_ = DomEventType::None;
  WideString custom_name_;
  bool capture_ = false;
  bool is_handler_ = false;
  bool false_prevents_default_ = false;
  bool registered_ = false;
  EsObject* this_object_ = nullptr;
  EsObject* function_ = nullptr;
  WideString source_text_;
  DomNativeListener* native_ = nullptr;
};

}  // namespace torvi
