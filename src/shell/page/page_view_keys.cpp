// The page view's side of the keys and the input method.
#include <utility>

#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "platform/windows/window_manager.h"
#include "shell/page/access_key_prompt.h"
#include "shell/page/device_keys.h"
#include "shell/page/page_view.h"

namespace torvi {
namespace {

using platform::VirtualKey;
using platform::WindowManager;

constexpr int kDoublePressMs = 350;

struct EngineStroke {
  ZupoKey key;
  Flags<ZupoModifier> modifiers;
};

/// A letter, digit or sign is a key only in a shortcut; otherwise it arrives as a character.
EngineStroke EngineKey(const platform::KeyEvent& event) {
  const ZupoKey key = VirtualKeyToKeyCode(event.key);
  const bool is_shortcut = event.modifiers.control || event.modifiers.alt;
  if (key != ZupoKey::None || !is_shortcut) return {key, ToEngineModifiers(event.modifiers)};
  switch (event.key) {
    // A sign is bound as the character that it types, and Shift has chosen that character already.
    case VirtualKey::Plus:
      return {static_cast<ZupoKey>(event.modifiers.shift ? u'+' : u'='),
              ToEngineModifiers({.control = event.modifiers.control, .alt = event.modifiers.alt})};
    case VirtualKey::Minus: return {static_cast<ZupoKey>(u'-'), ToEngineModifiers(event.modifiers)};
    default: return {static_cast<ZupoKey>(event.key), ToEngineModifiers(event.modifiers)};
  }
}

/// The keys that also arrive as characters, which is how a text field gets them.
bool TypesCharacter(ZupoKey key) {
  return key == ZupoKey::Space || (key >= ZupoKey::Divide && key <= ZupoKey::Subtract);
}

}  // namespace

bool PageView::OnKeyDown(const platform::KeyEvent& event) {
  WakePump();
  // A key is no second tap: what the user tapped, a field perhaps, takes the tap first.
  FinishTap();
  switch (event.key) {
    case VirtualKey::Function: function_key_down_ = true; return true;
    case VirtualKey::F6:
    case VirtualKey::F7:
    case VirtualKey::F8:
    case VirtualKey::F21:
    case VirtualKey::F23: return true;
    case VirtualKey::Start: WindowManager::Get().SendSystemKey(event.key); return true;
    case VirtualKey::Escape:
      if (editing_)
        ZupoFocusedInputAction();
      else if (event.modifiers.shift)
        access_keys_.Begin(window_);
      else if (ZupoWindowIsInAccessKeyMode(window_))
        access_keys_.Leave(window_);
      else if (popup_.IsEmpty())
        WindowManager::Get().Minimize();
      else
        break;
      return true;
    default: break;
  }
  const EngineStroke stroke = EngineKey(event);
  if (!(editing_ && TypesCharacter(stroke.key)))
    ZupoHandleKeyInput(ZupoKeyDirection::Down, stroke.key, stroke.modifiers);
  return true;
}

bool PageView::OnKeyUp(const platform::KeyEvent& event) {
  WakePump();
  switch (event.key) {
    case VirtualKey::Function: function_key_down_ = false; return true;
    case VirtualKey::F6:
      if (std::exchange(function_key_down_, false))
        WindowManager::Get().Minimize();
      else
        ZoomIn();
      return true;
    case VirtualKey::F7:
      if (!function_key_down_) ZoomOut();
      return true;
    case VirtualKey::F23: OnActionKeyUp(); return true;
    // The page has heard these going down; as they come up they are the device's, for its phone and its shell.
    case VirtualKey::F3:
    case VirtualKey::F4:
    case VirtualKey::F22: WindowManager::Get().SendSystemKey(event.key); return true;
    case VirtualKey::Backspace:
      // The page has had the key going down; outside a text field its release is the window's, and goes back.
      if (editing_ || ZupoGetInputType() == ZupoInputType::TextField) break;
      if (on_back_key) on_back_key();
      return true;
    default: break;
  }
  const EngineStroke stroke = EngineKey(event);
  ZupoHandleKeyInput(ZupoKeyDirection::Up, stroke.key, stroke.modifiers);
  return false;  // The soft keys are the main window's too.
}

/// Once is Enter, and twice in a row a zoom.
void PageView::OnActionKeyUp() {
  if (!action_key_timer_.Stop()) return action_key_timer_.Start(kDoublePressMs);
  const Point middle = ZupoViewGetViewRect(window_).Center();
  // Where no pen has shown the view what lies on the page, the middle of the screen is what to zoom to, as a tap
  // there would be.
  if (ZupoViewGetFocusRects(window_).focus.IsEmpty())
    ZupoViewSetFocusRects(window_, Rect::At(middle, {1, 1}).Inset(-1), {});
  ZupoViewZoom(window_, ZupoZoom::DoubleTap, middle);
}

void PageView::SendEnter() {
  const Flags<ZupoModifier> modifiers = ToEngineModifiers(WindowManager::Get().Modifiers());
  ZupoHandleKeyInput(ZupoKeyDirection::Down, ZupoKey::Enter, modifiers);
  ZupoHandleKeyInput(ZupoKeyDirection::Up, ZupoKey::Enter, modifiers);
}

bool PageView::OnCharacter(char16_t character) {
  WakePump();
  FinishTap();
  if (editing_ || character != u' ') {
    const auto modifiers = ToEngineModifiers({.shift = WindowManager::Get().Modifiers().shift});
    ZupoHandleKeyInput(ZupoKeyDirection::Down, static_cast<ZupoKey>(character), modifiers);
    ZupoHandleKeyInput(ZupoKeyDirection::Up, static_cast<ZupoKey>(character), modifiers);
    access_keys_.FollowMode(window_);
  }
  return true;
}

/// The host's input method composes only what is being typed, where the field's input method is given the field's
/// whole text and answers with the whole text: passed on, a composition took the place of everything in the field.
/// So the host's input method shows it in its own window, and what it commits arrives as characters.
bool PageView::OnComposition(std::u16string_view) { return editing_; }

}  // namespace torvi
