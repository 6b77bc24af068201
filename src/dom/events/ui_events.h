#pragma once

#include "dom/events/dom_event.h"
#include "platform/geometry.h"

namespace torvi {

class DomNode;
struct DomEventData;

/// An event of the user interface, with the window it happened in and a detail such as the click count.
class DomUIEvent : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::UiEvent;

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  void InitFields(DomObject* view, int detail) {
    view_ = view;
    detail_ = detail;
  }
  DomObject* view() const { return view_; }
  int detail() const { return detail_; }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// A view that is no window leaves the view as it was.
  DomResult<void> initUIEvent(WideView type, bool bubbles, bool cancelable, EsObject* view, double detail);

 private:
  DomObject* view_ = nullptr;
  int detail_ = 0;
};

/// The positions, keys and button of a pointer event.
struct MouseEventFields {
  Point screen{};
  Point client{};
  Point offset{};
  KeyModifiers modifiers{};
  int button = 0;
};

class DomMouseEvent final : public DomUIEvent {
 public:
  static constexpr DomKind kKind = DomKind::MouseEvent;

  bool IsA(DomKind kind) const override { return kind == kKind || DomUIEvent::IsA(kind); }
  void SetFields(const MouseEventFields& fields, DomObject* related_target) {
    fields_ = fields;
    related_target_ = related_target;
  }
  const MouseEventFields& fields() const { return fields_; }
  DomObject* related_target() const { return related_target_; }
  KeyModifiers GetModifiers() const override { return fields_.modifiers; }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<void> initMouseEvent(WideView type, bool bubbles, bool cancelable, EsObject* view, double detail,
                                 double screen_x, double screen_y, double client_x, double client_y, bool ctrl,
                                 bool alt, bool shift, bool meta, double button, DomNode* related);

 private:
  void FillElementEvent(ElementEvent& event) const override;
  /// The client position in the document; nothing without a document.
  Point GetPagePosition() const;
  /// The position within the target's offset parent, as the "x" and "y" of old scripts.
  Point GetElementPosition() const;

  MouseEventFields fields_;
  DomObject* related_target_ = nullptr;
};

class DomKeyEvent final : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::KeyEvent;

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  void SetFields(KeyModifiers modifiers, Key key) {
    modifiers_ = modifiers;
    key_ = key;
  }
  Key key() const { return key_; }
  KeyModifiers GetModifiers() const override { return modifiers_; }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;

 private:
  void FillElementEvent(ElementEvent& event) const override;

  KeyModifiers modifiers_{};
  Key key_ = Key::None;
};

/// The event object, of the class that its type asks for, for an event that the engine reports. Null when memory
/// runs out.
DomEvent* MakeEngineEvent(DomEnvironment& environment, const DomEventData& data, DomObject* related_target);

/// The uninitialised event that document.createEvent makes for a module or interface name: the module's in any
/// case, the interface's exactly. STATUS_NOT_SUPPORTED for another name.
Status DomCreateEvent(DomRuntime& runtime, WideView type, DomEvent*& event);

}  // namespace torvi
