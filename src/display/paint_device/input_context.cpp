// A paint device as an input context: what the actions and the focus do is its handler's.

#include "display/paint_device.h"
#include "display/view_action_handler.h"

namespace torvi {

bool PaintDevice::OnInputAction(InputAction& action) { return actions_ && actions_->OnInputAction(*this, action); }

bool PaintDevice::IsInputContextAvailable(FocusReason reason) {
  if (!view_) return false;
  return !actions_ || actions_->IsInputContextAvailable(*this, reason);
}

void PaintDevice::OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason) {
  if (actions_) actions_->OnFocusGained(*this, new_context, old_context);
}

void PaintDevice::OnFocusLost(InputContext* new_context, InputContext*, FocusReason) {
  if (actions_) actions_->OnFocusLost(*this, new_context);
}

}  // namespace torvi
