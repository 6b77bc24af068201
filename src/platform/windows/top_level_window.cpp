/*
 * Shows, hides and runs modal windows by way of the WindowManager, whose stack decides which one
 * is active.
 */
#include "platform/windows/top_level_window.h"

#include "platform/windows/window_manager.h"

namespace torvi::platform {

// Written directly, as SetVisible would involve the manager's stack.
TopLevelWindow::TopLevelWindow(Kind kind) : kind_(kind) { visible_ = false; }

// Leaves the stack while this is still a TopLevelWindow; in the base destructor, TopLevel() would
// no longer find it.
TopLevelWindow::~TopLevelWindow() { Hide(); }

void TopLevelWindow::SetText(std::u16string_view text) {
  text_ = text;
  if (IsVisible()) WindowManager::Get().UpdateTitle();
}

void TopLevelWindow::Show() {
  if (IsVisible()) return WindowManager::Get().Restack(*this, true);
  SetVisible(true);
}

void TopLevelWindow::Hide() { SetVisible(false); }

bool TopLevelWindow::IsActive() const { return WindowManager::Get().ActiveWindow() == this; }

std::optional<int> TopLevelWindow::ShowModal() {
  // A handler run by the loop may destroy this window, after which no member may be touched.
  const WindowRef alive(this);
  modal_result_.reset();
  Show();
  WindowManager::Get().RunUntil([&] { return !alive || modal_result_; });
  if (!alive) return std::nullopt;
  Hide();
  return modal_result_;
}

void TopLevelWindow::EndModal(int result) {
  modal_result_ = result;
  Hide();  // At once, for a loop that was started after this one may keep it from returning.
}

void TopLevelWindow::SetFullScreen(bool full_screen) {
  if (std::exchange(full_screen_, full_screen) != full_screen && IsVisible()) WindowManager::Get().ArrangeScreen();
}

void TopLevelWindow::OnScreenChanged() {
  if (kind_ != Kind::Overlay) SetBounds(WindowManager::Get().WorkArea());
}

void TopLevelWindow::OnCloseRequest() { WindowManager::Get().Quit(0); }

}  // namespace torvi::platform
