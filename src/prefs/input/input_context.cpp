#include "prefs/input/input_context.h"

#include "foundation/core/status_condition.h"
#include "prefs/input/input_manager.h"

namespace torvi {

InputContext::~InputContext() {
  RecordStatusCondition(TrapFrame::Run([&] { InputContext::ReleaseFocus(); }));
}

void InputContext::OnFocusGained(InputContext* new_context, InputContext* /*old_context*/, FocusReason reason) {
  if (new_context == this) OnFocus(true, reason);
}

void InputContext::OnFocusLost(InputContext* /*new_context*/, InputContext* old_context, FocusReason reason) {
  if (old_context == this) OnFocus(false, reason);
}

void InputContext::SetFocus(FocusReason reason) {
  if (InputManager* manager = InputManager::TryGet()) manager->SetKeyboardInputContext(this, reason);
}

void InputContext::RestoreFocus(FocusReason reason) {
  if (InputManager* manager = InputManager::TryGet()) manager->RestoreKeyboardInputContext(*this, nullptr, reason);
}

void InputContext::ReleaseFocus(FocusReason reason) {
  if (InputManager* manager = InputManager::TryGet()) manager->ReleaseInputContext(*this, reason);
}

bool InputContext::IsFocused() const {
  const InputManager* manager = InputManager::TryGet();
  return manager && manager->GetKeyboardInputContext() == this;
}

bool InputContext::HasFocusedDescendant() const {
  const InputManager* manager = InputManager::TryGet();
  return manager && IsParentOf(manager->GetKeyboardInputContext());
}

void InputContext::SetParentInputContext(InputContext* parent) {
  InputContext::ReleaseFocus();
  parent_ = HandleOf(parent);
}

bool InputContext::IsParentOf(const InputContext* context) const {
  while (context) {
    context = context->GetParentInputContext();
    if (context == this) return true;
  }
  return false;
}

}  // namespace torvi
