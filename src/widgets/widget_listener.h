#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace torvi {

class Widget;
enum class PointerButton : uint8_t;

/// A press or a release on a widget.
struct WidgetMouseEvent {
  Point point;  ///< In the widget.
  PointerButton button{};
  bool down = false;
  int clicks = 1;
  int option = -1;  ///< The option of a list that was hit.
};

/// Hears what happens to a widget. A listener may Delete() the widget, but not destroy it.
class WidgetListener {
 public:
  virtual ~WidgetListener() = default;

  virtual void OnEnabledChanged(Widget&, bool /*enabled*/) {}
  virtual void OnClick(Widget&) {}
  /// A button was activated with the keys.
  virtual void OnKeyboardClick(Widget&) {}
  virtual void OnChange(Widget&) {}
  /// A field whose text was changed has lost the focus.
  virtual void OnChangeWhenLostFocus(Widget&) {}
  virtual void OnMouseEvent(Widget&, const WidgetMouseEvent&) {}
  virtual void OnMouseMove(Widget&, Point) {}
  virtual void OnMouseLeave(Widget&) {}
  virtual bool OnContextMenu(Widget&, Point) { return false; }
  /// The user has selected text.
  virtual void OnSelect(Widget&) {}
  virtual void OnScroll(Widget&, int /*old_value*/, int /*new_value*/, bool /*by_user*/) {}
  /// Setting the typed character to 0 refuses it.
  virtual void OnFilterCharacter(char16_t&) {}
  virtual void OnPopupShown(Widget&, bool /*shown*/) {}
  /// The keys ask a radio button to check the next or the previous one of its group. True when there was one.
  virtual bool OnStepRadio(Widget&, bool /*forward*/) { return false; }
  /// The widget asks for `rect` of the document to be painted again. True when the listener has seen to it, as for
  /// a field that a drawing paints where it shows it.
  virtual bool OnInvalidate(Widget&, const Rect& /*rect*/) { return false; }
};

}  // namespace torvi
