#pragma once

#include <functional>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "foundation/messages/message_object.h"
#include "foundation/singleton.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_context.h"
#include "prefs/input/key_bindings.h"

namespace torvi {

/// Is told, soon after, that the states of actions may have changed.
class InputStateListener {
 public:
  virtual ~InputStateListener() = default;
  virtual void OnInputStateChanged(bool full) = 0;
};

/// Where an action is offered.
struct ActionRoute {
  InputContext* target = nullptr;   ///< The first context; by default the keyboard focus.
  InputContext* stop_at = nullptr;  ///< The last context; by default the root.
  bool pre_check = true;            ///< Lets the contexts veto the action first.
};

/// Keeps the keyboard focus and the pointer context, turns keys and gestures into actions and dispatches them.
class InputManager : public Singleton<InputManager>, private MessageObject {
 public:
  InputManager();

  InputContext* GetKeyboardInputContext() const { return keyboard_context_; }
  void SetKeyboardInputContext(InputContext* context, FocusReason reason);
  /// Focuses the context's recent descendant when that is available, else the fallback, else the context.
  void RestoreKeyboardInputContext(InputContext& context, InputContext* fallback, FocusReason reason);
  void SetMouseInputContext(InputContext* context);
  /// Moves the focus and the pointer away from a context that is about to go or move.
  void ReleaseInputContext(InputContext& context, FocusReason reason);

  // A press is OnKeyDown, unless the key is already down, and then ProcessKeyShortcut. Each returns whether the
  // key was consumed.
  bool OnKeyDown(Key key, KeyModifiers modifiers, bool pre_check = true);
  bool ProcessKeyShortcut(Key key, KeyModifiers modifiers, bool pre_check = true);
  bool OnKeyUp(Key key, KeyModifiers modifiers, bool pre_check = true);
  bool IsKeyDown(Key key) const { return pressed_keys_.contains(key); }
  /// The modifiers of the latest key event.
  KeyModifiers GetModifiers() const { return modifiers_; }
  /// What the user holds now, where it differs from what the latest key event carried.
  void SetModifiers(KeyModifiers modifiers) { modifiers_ = modifiers; }
  void OnMouseMove(Point point);

  // Each returns whether an action was handled.
  bool InvokeAction(InputAction action, const ActionRoute& route = {});
  bool InvokeActions(InputActionChain chain, const ActionRoute& route = {});
  bool InvokeActionById(Action action, int data = 0, WideView text = {}, const ActionRoute& route = {});
  /// The state of the first action and of those joined to it by "&", as the contexts from `target` up report it.
  Flags<ActionState> GetActionState(std::span<const InputAction> chain, InputContext* target = nullptr);

  KeyBindings& Bindings() { return bindings_; }
  /// The keys that trigger `chain` in `context` or its ancestors; empty when there are none.
  WideString GetShortcutText(const InputActionChain& chain, InputContext* context = nullptr);

  void MarkInputStateChanged(bool full = false);

 private:
  using ContextPath = std::vector<InputContext::Handle>;
  enum class Match { None, Partial, Done };

  /// Calls `visit` on a context and its ancestors until it returns true. Contexts may die meanwhile.
  static bool WalkUp(InputContext* context, const std::function<bool(InputContext&)>& visit);
  static bool Offer(InputAction& action, InputContext* target, InputContext* stop_at);

  void RememberFocus(InputContext& context, InputContext* stop_before_recent);
  bool RunChain(InputActionChain& chain, const ContextPath& path, InputContext* stop_at);
  size_t FirstActionToRun(const InputActionChain& chain, InputContext* target);
  void Postpone(InputActionChain rest, int delay_ms);
  void NotifyStateListeners();
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  bool InGesture() const { return IsKeyDown(Key::Button2) && !flipping_; }
  InputSource KeySource() const { return InGesture() ? InputSource::Mouse : InputSource::Keyboard; }
  InputContext* KeyContext() const { return InGesture() ? mouse_context_ : keyboard_context_; }
  bool OfferKey(Action action, Key key, KeyModifiers modifiers, bool pre_check);
  void DetectFlip(Key key, KeyModifiers modifiers);
  Match MatchShortcuts(const std::vector<KeyStroke>& typed, bool pre_check);
  bool FinishGesture();
  void CancelSequence();

  InputContext* keyboard_context_ = nullptr;
  InputContext* mouse_context_ = nullptr;
  bool keyboard_locked_ = false;
  bool mouse_locked_ = false;

  KeyBindings bindings_;
  std::set<Key> pressed_keys_;
  KeyModifiers modifiers_;
  std::vector<KeyStroke> sequence_;

  Point pointer_;
  Point gesture_start_;
  Key last_gesture_ = Key::None;
  const InputActionChain* pending_gesture_ = nullptr;
  bool gesture_matched_ = false;
  bool flipping_ = false;

  std::vector<std::pair<InputStateListener*, bool>> state_listeners_;  // With "full changes only".
  bool full_change_ = false;
  bool notification_posted_ = false;

  std::map<MessageParam, InputActionChain> delayed_chains_;
  MessageParam last_delayed_chain_ = 0;
};

}  // namespace torvi
