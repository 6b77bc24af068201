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
  /// A text longer than the bubble holds is shown a page at a time, with a button of this label that turns to the
  /// next page. Without one, the text is cut.
  std::u16string more;
};

/// The bubble at the top of the screen. It leaves the user's work alone, and a tap puts it away.
class NotificationBubble : public TopLevelWindow {
 public:
  NotificationBubble() : TopLevelWindow(Kind::Overlay) {}

  /// How wide the lines of the text are in a bubble across a work area this wide.
  static int TextWidth(int work_area_width);

  /// A number that names this notification for Withdraw.
  int Present(Notification notification);
  void Withdraw(int shown) {
    if (shown == shown_) Hide();
  }
  /// Shows the next page of the notification `shown`, after the last the first, and gives it its time again. False
  /// when that notification no longer shows or has no other page.
  bool TurnPage(int shown);

 protected:
  void OnScreenChanged() override;
  void OnPaint(const DeviceContext& context) override;
  void OnPointerUp(Point) override { Hide(); }

 private:
  /// Splits the text into pages of the lines that the bubble shows at its present width.
  void Paginate();
  void ShowPage(size_t page);

  Label& title_ = MakeChild<Label>(u"", Label::Style::Heading);
  Label& text_ = MakeChild<Label>();
  std::vector<std::unique_ptr<Window>> buttons_;
  WindowTimer expiry_{[this] { Hide(); }};
  int shown_ = 0;
  int duration_ms_ = 0;
  std::u16string full_text_;
  std::u16string more_;
  Window* more_button_ = nullptr;
  /// Where each page starts and ends in the text.
  std::vector<std::pair<size_t, size_t>> pages_;
  size_t page_ = 0;
  int paged_width_ = 0;
};

}  // namespace torvi::platform
