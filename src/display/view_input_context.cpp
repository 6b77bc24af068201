// A document view as an input context: what the actions and the focus do is its handler's.

#include "display/view_input_context.h"

#include "display/paint_device.h"
#include "display/view_action_handler.h"
#include "display/views/content_view_container.h"

namespace torvi {

bool ViewInputContext::OnInputAction(InputAction& action) {
  return actions_ && actions_->OnInputAction(device_, action);
}

bool ViewInputContext::IsInputContextAvailable(FocusReason reason) {
  // Without a content view the focus is refused; with one but no handler it is accepted.
  if (!device_.GetViews().GetView()) return false;
  return !actions_ || actions_->IsInputContextAvailable(device_, reason);
}

void ViewInputContext::CheckHover() {
  ContentView* const view = device_.GetViews().GetView();
  ContentViewContainer* const container = view ? view->GetContainer() : nullptr;
  // A captured pointer belongs to the view that holds it, and a pointer over some other view is
  // not affected by what moved here, so in both cases the hover stays as it is.
  if (container && !container->CapturedView() && view->Encloses(container->HoveredView())) container->RefreshHover();
}

void ViewInputContext::OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason) {
  // The reason for the change is not passed on to the handler.
  if (actions_) actions_->OnFocusGained(device_, new_context, old_context);
}

void ViewInputContext::OnFocusLost(InputContext* new_context, InputContext*, FocusReason) {
  if (actions_) actions_->OnFocusLost(device_, new_context);
}

}  // namespace torvi
