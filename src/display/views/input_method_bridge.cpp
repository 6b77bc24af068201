/*
 * Passes calls between the one content view that is composing text and the input window that a
 * derived class opens. The borrowed `window_` doubles as the running flag, so the window must call
 * End before it goes away.
 */
#include "display/views/input_method_bridge.h"

#include "display/views/content_view_window.h"

namespace torvi {

bool InputMethodBridge::Start(ContentViewWindow& window, const InputMethodSession& session) {
  if (window_) return false;
  // Set before opening, so that text delivered from within OpenInputWindow already finds its
  // window; a refusal clears it again.
  window_ = &window;
  if (!OpenInputWindow(window.GetDisplayWindow(), session)) window_ = nullptr;
  return window_ != nullptr;
}

void InputMethodBridge::Update(const Rect& field) {
  if (window_) MoveInputWindow(window_->GetDisplayWindow(), field);
}

void InputMethodBridge::End(bool commit) {
  if (window_) CloseInputWindow(window_->GetDisplayWindow(), commit);
  window_ = nullptr;
}

void InputMethodBridge::DeliverText(std::optional<WideView> text) {
  if (window_) window_->OnInputMethodText(text);
}

void InputMethodBridge::SetText(WideView text, int caret) {
  if (window_) window_->SetInputMethodText(text, caret);
}

}  // namespace torvi
