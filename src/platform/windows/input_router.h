#pragma once

#include "platform/display/screen_display.h"
#include "platform/windows/window.h"
#include "platform/windows/window_timer.h"

namespace torvi::platform {

class WindowManager;

/// Takes the display's events to the windows that they are for, and recognises drags and holds.
class InputRouter {
 public:
  explicit InputRouter(WindowManager& manager) : manager_(manager) {}

  void Route(const DisplayEvent& event);
  /// Takes the pen from the window that has it.
  void CancelPress();

  KeyModifiers Modifiers() const { return modifiers_; }
  bool IsKeypadInUse() const { return keypad_in_use_; }
  bool IsPressing() const { return pressed_.Get() != nullptr; }

 private:
  void Press(Point point);
  void Move(Point point);
  void Release(Point point);
  void BeginDrag(Point point);
  void Hold(Window* target, Point point);
  void RouteKey(const DisplayEvent& event);
  void SetKeypadInUse(bool in_use);
  Window* TargetAt(Point point) const;
  /// Offers something to `window` and then its ancestors, until one takes it or is destroyed by it.
  template <class Offer>
  static bool Bubble(Window* window, Offer offer);

  WindowManager& manager_;
  WindowRef pressed_;
  Point press_point_;
  bool dragging_ = false;
  bool keypad_in_use_ = false;
  KeyModifiers modifiers_;
  /// A key's release goes only to the window that saw it go down, and not to what a closing dialog uncovers.
  WindowRef key_window_;
  WindowTimer hold_timer_{[this] { Hold(pressed_.Get(), press_point_); }};
};

}  // namespace torvi::platform
