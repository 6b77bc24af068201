// Keys, key sequences, mouse gestures and button flips.

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "prefs/collections/core_prefs.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

constexpr size_t kMaxSequenceLength = 9;

InputActionChain WithSource(InputActionChain chain, InputSource source) {
  for (InputAction& action : chain) action.source = source;
  return chain;
}

/// An exact diagonal goes to the direction that lies clockwise before the other.
Key GestureOf(Point move) {
  const bool ties_are_horizontal = (move.x >= 0) == (move.y >= 0);
  const bool horizontal = std::abs(move.x) + ties_are_horizontal > std::abs(move.y);
  if (horizontal) return move.x >= 0 ? Key::GestureRight : Key::GestureLeft;
  return move.y >= 0 ? Key::GestureDown : Key::GestureUp;
}

}  // namespace

bool InputManager::OfferKey(Action action, Key key, KeyModifiers modifiers, bool pre_check) {
  InputContext* context = KeyContext();
  return context &&
         InvokeAction(InputAction::ForKey(action, key, modifiers, KeySource()), {context, context, pre_check});
}

bool InputManager::OnKeyDown(Key key, KeyModifiers modifiers, bool pre_check) {
  modifiers_ = modifiers;
  if (key != Key::Esc) gesture_matched_ = false;
  pressed_keys_.insert(key);
  DetectFlip(key, modifiers);
  if (flipping_) return true;

  if (key == Key::Button2) {
    gesture_start_ = pointer_;
    last_gesture_ = Key::None;
  }
  return sequence_.empty() && OfferKey(Action::KeyDown, key, modifiers, pre_check);
}

void InputManager::DetectFlip(Key key, KeyModifiers modifiers) {
  if ((key != Key::Button1 && key != Key::Button2) || !IsKeyDown(Key::Button1) || !IsKeyDown(Key::Button2)) return;
  const Key back = CorePrefs::Get().Boolean(CorePref::ReverseButtonFlipping) ? Key::Button2 : Key::Button1;
  flipping_ = true;
  CancelSequence();
  ProcessKeyShortcut(key == back ? Key::FlipBack : Key::FlipForward, modifiers);
}

bool InputManager::ProcessKeyShortcut(Key key, KeyModifiers modifiers, bool pre_check) {
  modifiers_ = modifiers;
  const bool gesture = InGesture();
  if (gesture || !sequence_.empty()) {
    if (key == Key::Esc) {
      CancelSequence();
      return true;
    }
    // Neither the button that begins a gesture nor a modifier on its way down is part of the sequence.
    if (key == Key::Button2 || key == Key::Alt || key == Key::Shift || key == Key::Control) return true;
  } else if ((key == Key::Esc && InvokeActionById(Action::CloseCycler)) ||
             OfferKey(Action::KeyPress, key, modifiers, pre_check)) {
    return true;
  }

  std::vector<KeyStroke> typed = sequence_;
  typed.emplace_back(key, modifiers);
  pending_gesture_ = nullptr;
  const Match match = MatchShortcuts(typed, pre_check);
  if (gesture || match == Match::Partial) {
    if (typed.size() <= kMaxSequenceLength) sequence_ = std::move(typed);
    return true;
  }
  sequence_.clear();
  return match == Match::Done;
}

InputManager::Match InputManager::MatchShortcuts(const std::vector<KeyStroke>& typed, bool pre_check) {
  bool partial = false;
  const bool done = WalkUp(KeyContext(), [&](InputContext& context) {
    const InputContext::Handle alive = InputContext::HandleOf(&context);
    for (const Shortcut& shortcut : bindings_.GetShortcutContext(context.GetInputContextName(), KeySource())) {
      if (!alive || std::ranges::mismatch(typed, shortcut.keys).in1 != typed.end()) continue;
      if (shortcut.keys.size() > typed.size()) {
        partial = true;
      } else if (InGesture()) {
        gesture_matched_ = true;
        pending_gesture_ = &shortcut.actions;
        return true;
      } else if (InvokeActions(WithSource(shortcut.actions, InputSource::Keyboard),
                               {KeyContext(), &context, pre_check})) {
        return true;
      }
    }
    return false;
  });
  return done ? Match::Done : partial ? Match::Partial : Match::None;
}

bool InputManager::OnKeyUp(Key key, KeyModifiers modifiers, bool pre_check) {
  modifiers_ = modifiers;
  if (pressed_keys_.erase(key) == 0) return false;
  const bool may_end_cycling = key == Key::Alt || key == Key::Control || key == Key::Button2;
  if (!may_end_cycling || !InvokeActionById(Action::CloseCycler, 1)) {
    if (!flipping_) {
      if (key == Key::Button2 && FinishGesture()) return true;
      return sequence_.empty() && OfferKey(Action::KeyUp, key, modifiers, pre_check);
    }
    if (IsKeyDown(Key::Button1) || IsKeyDown(Key::Button2)) return true;
  }
  flipping_ = false;
  CancelSequence();
  return true;
}

bool InputManager::FinishGesture() {
  const InputActionChain* actions = pending_gesture_;
  CancelSequence();
  if (actions) InvokeActions(WithSource(*actions, InputSource::Mouse), {mouse_context_});
  return actions || gesture_matched_;
}

void InputManager::CancelSequence() {
  sequence_.clear();
  pending_gesture_ = nullptr;
}

void InputManager::OnMouseMove(Point point) {
  const CorePrefs& prefs = CorePrefs::Get();
  if (std::exchange(pointer_, point) == point || !InGesture() || !prefs.Boolean(CorePref::EnableGesture)) return;

  const Point move = point - gesture_start_;
  const auto [smaller, larger] = std::minmax({std::abs(move.x), std::abs(move.y)});
  if (larger + smaller / 2 < prefs.Integer(CorePref::GestureThreshold)) return;
  gesture_start_ = point;
  if (const Key gesture = GestureOf(move); std::exchange(last_gesture_, gesture) != gesture)
    ProcessKeyShortcut(gesture, {});
}

WideString InputManager::GetShortcutText(const InputActionChain& chain, InputContext* context) {
  for (context = context ? context : keyboard_context_; context; context = context->GetParentInputContext()) {
    for (const Shortcut& shortcut : bindings_.GetShortcutContext(context->GetInputContextName())) {
      if (AreSameActions(shortcut.actions, chain)) return KeySequenceText(shortcut.keys);
    }
  }
  return {};
}

}  // namespace torvi
