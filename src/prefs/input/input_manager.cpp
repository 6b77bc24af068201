// The focus, and the dispatch of actions. Keys and gestures are in input_manager_keys.cpp.

#include "prefs/input/input_manager.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/messages/message_handler.h"
#include "prefs/prefs_messages.h"

namespace torvi {

InputManager::InputManager() {
  MainMessageHandler()->SetCallBackList(this, ToMessageParam(this),
                                        {MSG_CONTINUE_INPUT_ACTIONS, MSG_INPUT_STATE_CHANGED});
}

bool InputManager::WalkUp(InputContext* context, const std::function<bool(InputContext&)>& visit) {
  while (context) {
    const InputContext::Handle current = InputContext::HandleOf(context);
    const InputContext::Handle parent = context->parent_;
    if (visit(*context)) return true;
    context = InputContext::Resolve(current ? context->parent_ : parent);
  }
  return false;
}

void InputManager::SetKeyboardInputContext(InputContext* context, FocusReason reason) {
  if (context == keyboard_context_ || keyboard_locked_) return;
  for (InputContext* step = context; step; step = step->GetParentInputContext()) {
    if (!step->IsInputContextAvailable(reason)) return RememberFocus(*context, keyboard_context_);
    if (!step->ChecksParentAvailability()) break;
  }

  const InputContext::Handle old = InputContext::HandleOf(std::exchange(keyboard_context_, context));
  if (context) RememberFocus(*context, nullptr);
  sequence_.clear();
  WalkUp(InputContext::Resolve(old), [&](InputContext& step) {
    step.OnFocusLost(keyboard_context_, InputContext::Resolve(old), reason);
    return false;
  });
  // A context that is told may move the focus on, or destroy its holder; that change has then made its own calls.
  const bool moved_on = WalkUp(keyboard_context_, [&](InputContext& step) {
    if (keyboard_context_ == context) step.OnFocusGained(context, InputContext::Resolve(old), reason);
    return keyboard_context_ != context;
  });
  if (!moved_on) InvokeActionById(Action::FocusGained);
}

void InputManager::RememberFocus(InputContext& context, InputContext* stop_before_recent) {
  for (InputContext* step = &context; step; step = step->GetParentInputContext()) {
    if (stop_before_recent && step->GetRecentInputContext() == stop_before_recent) return;
    step->SetRecentInputContext(&context);
    if (!step->ChecksParentAvailability()) return;
  }
}

void InputManager::RestoreKeyboardInputContext(InputContext& context, InputContext* fallback, FocusReason reason) {
  InputContext* recent = context.GetRecentInputContext();
  const bool usable = recent && recent->IsInputContextAvailable(reason);
  SetKeyboardInputContext(usable ? recent : fallback ? fallback : &context, reason);
}

void InputManager::SetMouseInputContext(InputContext* context) {
  if (context == mouse_context_ || mouse_locked_) return;
  const InputContext::Handle old = InputContext::HandleOf(std::exchange(mouse_context_, context));
  WalkUp(InputContext::Resolve(old), [&](InputContext& step) {
    step.OnMouseInputLost(mouse_context_, InputContext::Resolve(old));
    return false;
  });
  const bool moved_on = WalkUp(mouse_context_, [&](InputContext& step) {
    if (mouse_context_ == context) step.OnMouseInputGained(context, InputContext::Resolve(old));
    return mouse_context_ != context;
  });
  if (!moved_on && mouse_context_) InvokeAction(InputAction(Action::PointerEntered), {mouse_context_});
}

void InputManager::ReleaseInputContext(InputContext& context, FocusReason reason) {
  const InputContext* recent = context.GetRecentInputContext();
  for (InputContext* step = context.GetParentInputContext(); recent && step && step->GetRecentInputContext() == recent;
       step = step->GetParentInputContext())
    step->SetRecentInputContext(nullptr);

  if (mouse_context_ == &context) {
    mouse_locked_ = false;
    SetMouseInputContext(nullptr);
  }
  if (keyboard_context_ != &context && !context.IsParentOf(keyboard_context_)) return;
  InputContext* heir = context.GetParentInputContext();
  for (InputContext* step = heir; step; step = step->GetParentInputContext()) {
    if (!step->IsInputContextAvailable(reason))
      heir = step->GetParentInputContext();
    else if (!step->ChecksParentAvailability())
      break;
  }
  keyboard_locked_ = false;
  SetKeyboardInputContext(heir, reason);
  // Nobody may hand the focus back to a context that is going.
  if (keyboard_context_ == &context) keyboard_context_ = nullptr;
}

bool InputManager::Offer(InputAction& action, InputContext* target, InputContext* stop_at) {
  bool handled = false;
  WalkUp(target, [&](InputContext& context) {
    const bool is_last = &context == stop_at || context.BlocksInputActions();
    handled = context.OnInputAction(action);
    return handled || is_last;
  });
  return handled;
}

bool InputManager::InvokeAction(InputAction action, const ActionRoute& route) {
  InputActionChain chain;
  chain.push_back(std::move(action));
  return InvokeActions(std::move(chain), route);
}

bool InputManager::InvokeActionById(Action action, int data, WideView text, const ActionRoute& route) {
  return InvokeAction(InputAction(action, data, text), route);
}

bool InputManager::InvokeActions(InputActionChain chain, const ActionRoute& route) {
  InputContext* first = route.target ? route.target : keyboard_context_;
  if (chain.empty() || !first) return false;
  for (InputAction& action : chain) {
    action.next = &action == &chain.back() ? nullptr : &action + 1;
    if (action.source == InputSource::Mouse) action.position = Rect::At(pointer_, {1, 1});
  }

  // When a context goes away during the dispatch, the nearest ancestor that is left takes its place.
  ContextPath path;
  for (InputContext* step = first; step; step = step->GetParentInputContext())
    path.push_back(InputContext::HandleOf(step));
  if (route.pre_check) {
    chain.front().first_context = first;
    InputAction check = InputAction::Wrapping(Action::PreCheck, chain.front());
    if (Offer(check, first, nullptr)) return true;
  }
  return RunChain(chain, path, route.stop_at);
}

bool InputManager::RunChain(InputActionChain& chain, const ContextPath& path, InputContext* stop_at) {
  const auto target = [&] {
    const auto alive = std::ranges::find_if(path, [](const InputContext::Handle& handle) { return bool(handle); });
    return alive == path.end() ? nullptr : InputContext::Resolve(*alive);
  };
  const size_t start = FirstActionToRun(chain, target());
  bool handled = false;
  size_t index = start;
  do {
    InputAction& action = chain[index];
    if (action.id == Action::Delay && action.data != 0) {
      Postpone({chain.begin() + index + 1, chain.end()}, action.data);
      return true;
    }
    action.first_context = target();
    if (Offer(action, action.first_context, stop_at)) {
      handled = true;
      if (action.id < Action::GetState) MarkInputStateChanged();
    }
    const bool is_alternative = action.joined_by == ActionOperator::Or || action.joined_by == ActionOperator::Cycle;
    if (is_alternative ? handled : action.joined_by != ActionOperator::And) break;
    index = (index + 1) % chain.size();
  } while (index != start);
  return handled;
}

size_t InputManager::FirstActionToRun(const InputActionChain& chain, InputContext* target) {
  for (size_t index = 0; target && index < chain.size() && chain[index].joined_by == ActionOperator::Cycle; ++index) {
    if (GetActionState(std::span(chain).subspan(index), target).Has(ActionState::Selected))
      return (index + 1) % chain.size();
  }
  return 0;
}

void InputManager::Postpone(InputActionChain rest, int delay_ms) {
  delayed_chains_.emplace(++last_delayed_chain_, std::move(rest));
  PostDelayedMessage(MainMessageHandler(), MSG_CONTINUE_INPUT_ACTIONS, ToMessageParam(this), last_delayed_chain_,
                     std::max(delay_ms, 0));
}

Flags<ActionState> InputManager::GetActionState(std::span<const InputAction> chain, InputContext* target) {
  const InputContext::Handle first = InputContext::HandleOf(target ? target : keyboard_context_);
  Flags<ActionState> state;
  for (InputAction action : chain) {
    action.state = ActionState::Enabled;
    InputAction query = InputAction::Wrapping(Action::GetState, action);
    if (Offer(query, InputContext::Resolve(first), nullptr)) state |= action.state;
    if (action.joined_by != ActionOperator::And) break;
  }
  return state;
}

void InputManager::MarkInputStateChanged(bool full) {
  full_change_ |= full;
  if (!notification_posted_)
    notification_posted_ = PostDelayedMessage(MainMessageHandler(), MSG_INPUT_STATE_CHANGED, ToMessageParam(this));
}

void InputManager::NotifyStateListeners() {
  notification_posted_ = false;
  const bool full = std::exchange(full_change_, false);
  for (const auto& entry : std::vector(state_listeners_)) {
    if ((full || !entry.second) && std::ranges::count(state_listeners_, entry) != 0)
      entry.first->OnInputStateChanged(full);
  }
}

void InputManager::HandleCallback(MessageId message, MessageParam /*par1*/, MessageParam par2) {
  if (message == MSG_INPUT_STATE_CHANGED) return NotifyStateListeners();
  if (auto delayed = delayed_chains_.extract(par2)) InvokeActions(std::move(delayed.mapped()));
}

}  // namespace torvi
