/*
 * Routes each display event to windows. Pointer events go to the window under the pen, which stays
 * in pressed_ until the release, a hold or a drag hands the press on; keys and text go to the
 * focused window. What a window declines passes to its parent. Handlers may run dialogs or destroy
 * windows, so windows are held in a WindowRef across calls and state is updated before a handler
 * runs.
 */
#include "platform/windows/input_router.h"

#include <cstdlib>
#include <ranges>

#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

constexpr int kHoldDelayMs = 600;

}  // namespace

// A null window after the offer means that its handler destroyed it. That counts as taken, since
// its parent can no longer be read.
template <class Offer>
bool InputRouter::Bubble(Window* window, Offer offer) {
  for (WindowRef current(window); current; current = current->Parent()) {
    if (offer(*current.Get()) || !current) return true;
  }
  return false;
}

void InputRouter::Route(const DisplayEvent& event) {
  using Type = DisplayEvent::Type;
  switch (event.type) {
    case Type::PointerDown: return Press(event.point);
    case Type::PointerMove: return Move(event.point);
    case Type::PointerUp: return Release(event.point);
    case Type::Hold: return Hold(TargetAt(event.point), event.point);
    case Type::Wheel:
      Bubble(TargetAt(event.point), [&](Window& w) { return w.OnWheel(w.FromScreen(event.point), event.wheel_steps); });
      return;
    case Type::KeyDown:
    case Type::KeyUp: return RouteKey(event);
    case Type::Text:
      for (const char16_t character : event.text) {
        // The focus is looked up for every character, because handling one may move it.
        if (character >= u' ' && character != 0x7F)
          Bubble(manager_.FocusedWindow(), [&](Window& w) { return w.OnCharacter(character); });
      }
      return;
    case Type::Composition:
      Bubble(manager_.FocusedWindow(), [&](Window& w) { return w.OnComposition(event.text); });
      return;
    case Type::Foreground:
    case Type::Background: return manager_.AnnounceForeground(event.type == Type::Foreground);
    case Type::Exposed: return manager_.PresentAgain();
    case Type::Close: return manager_.RequestClose();
  }
}

// Searches from front to back. An overlay that does not cover the point is passed over, but the
// first other window ends the search, so nothing behind a popup can be hit. A disabled window
// yields null, not what lies behind it.
Window* InputRouter::TargetAt(Point point) const {
  for (TopLevelWindow* top : manager_.TopLevelWindows() | std::views::reverse) {
    if (Window* window = top->WindowAt(top->FromScreen(point))) return window->TakesInput() ? window : nullptr;
    if (top->GetKind() != TopLevelWindow::Kind::Overlay) break;
  }
  return nullptr;
}

void InputRouter::Press(Point point) {
  CancelPress();
  SetKeypadInUse(false);
  Window* target = TargetAt(point);
  if (!target) return;
  // Set before the handler runs, so that a dialog opened by OnPointerDown can still cancel this
  // press.
  pressed_ = target;
  press_point_ = point;
  dragging_ = false;
  hold_timer_.Start(kHoldDelayMs);
  target->OnPointerDown(target->FromScreen(point));
}

void InputRouter::Move(Point point) {
  // Measured from where the pen went down, not from the last move. With a slop of 6 pixels, a
  // movement of (6, 3) may still be a tap, while (7, 0) starts a drag.
  const Point movement = point - press_point_;
  if (pressed_ && !dragging_ && std::max(std::abs(movement.x), std::abs(movement.y)) > theme::TapSlop())
    BeginDrag(point);
  if (pressed_) pressed_->OnPointerMove(pressed_->FromScreen(point));
}

void InputRouter::BeginDrag(Point point) {
  dragging_ = true;
  hold_timer_.Stop();
  Window* taker = pressed_.Get();
  while (taker && !taker->TakesDrag(point - press_point_)) taker = taker->Parent();
  if (!taker || taker == pressed_.Get()) return;
  // The first window hears of the cancel, and the taker gets a pointer-down at the original point,
  // so that it sees the whole movement. The cancel handler may destroy the taker, hence the check
  // that follows.
  std::exchange(pressed_, taker)->OnPointerCancel();
  if (pressed_) pressed_->OnPointerDown(pressed_->FromScreen(press_point_));
}

void InputRouter::Release(Point point) {
  // A window that was disabled or hidden during the press gets a cancel instead of a tap.
  if (pressed_ && !pressed_->TakesInput()) return CancelPress();
  hold_timer_.Stop();
  if (const WindowRef window = std::exchange(pressed_, nullptr)) window->OnPointerUp(window->FromScreen(point));
}

void InputRouter::CancelPress() {
  hold_timer_.Stop();
  if (const WindowRef window = std::exchange(pressed_, nullptr)) window->OnPointerCancel();
}

// Serves both the timer and the display's own hold event. Once the hold is taken, the press ends,
// so lifting the pen does not tap as well.
void InputRouter::Hold(Window* target, Point point) {
  if (Bubble(target, [&](Window& w) { return w.OnHold(w.FromScreen(point)); })) CancelPress();
}

void InputRouter::RouteKey(const DisplayEvent& event) {
  const bool is_down = event.type == DisplayEvent::Type::KeyDown;
  modifiers_ = event.key.modifiers;
  if (event.key.key == VirtualKey::F12) {
    if (is_down) manager_.SetRotated(!manager_.IsRotated());
  } else if (is_down) {
    SetKeypadInUse(true);
    key_window_ = manager_.FocusedWindow();
    Bubble(key_window_.Get(), [&](Window& w) { return w.OnKeyDown(event.key); });
  } else if (key_window_.Get() == manager_.FocusedWindow()) {
    Bubble(key_window_.Get(), [&](Window& w) { return w.OnKeyUp(event.key); });
  }
}

void InputRouter::SetKeypadInUse(bool in_use) {
  // Only a change repaints the focused window, whose look may depend on IsKeypadInUse.
  if (std::exchange(keypad_in_use_, in_use) == in_use) return;
  Window* focus = manager_.FocusedWindow();
  if (focus && focus->IsFocusable()) focus->Invalidate();
}

}  // namespace torvi::platform
