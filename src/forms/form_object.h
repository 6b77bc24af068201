#pragma once

#include "browsing/documents/pointer_event.h"
#include "prefs/input/input_context.h"

namespace torvi {

/// The bridge between a form-control element and its widget.
class FormObject : public InputContext {
 public:
  ~FormObject() override;

  void SetEnabled(bool enabled);
  void SetReadOnly(bool read_only);
  void Click();
  void SelectAll();
  Point GetScrollPosition() const;
  void SetScrollPosition(Point position);

  /// Pointer input, at document positions.
  void OnMouseDown(const PointerEvent& event);
  void OnMouseMove(const PointerEvent& event);
  void OnMouseUp(const PointerEvent& event);
  /// False when the widget has nothing to scroll.
  bool OnMouseWheel(int delta, bool vertical);
};

}  // namespace torvi
