#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/label.h"
#include "platform/windows/top_level_window.h"
#include "platform/windows/window_timer.h"

namespace torvi::platform {

/// What `WindowManager::ShowNotification` shows.
struct Notification {
  /// A button, which closes the bubble and then runs `action` if there is one.
  struct Choice {
    std::u16string text;
    std::function<void()> action;
  };

  std::u16string title;
  std::u16string text;
  std::vector<Choice> choices;
  int duration_ms = 6000;
};

/// The bubble at the top of the screen. It leaves the user's work alone, and a tap puts it away.
class NotificationBubble : public TopLevelWindow {
 public:
  NotificationBubble() : TopLevelWindow(Kind::Overlay) {}

  /// A number that names this notification for Withdraw.
  int Present(Notification notification);
  void Withdraw(int shown) {
    if (shown == shown_) Hide();
  }

 protected:
  void OnScreenChanged() override;
  void OnPaint(const DeviceContext& context) override;
  void OnPointerUp(Point) override { Hide(); }

 private:
  Label& title_ = MakeChild<Label>(u"", Label::Style::Heading);
  Label& text_ = MakeChild<Label>();
  std::vector<std::unique_ptr<Window>> buttons_;
  WindowTimer expiry_{[this] { Hide(); }};
  int shown_ = 0;
};

}  // namespace torvi::platform
