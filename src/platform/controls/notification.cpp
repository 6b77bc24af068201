#include "platform/controls/notification.h"

#include "platform/controls/buttons.h"
#include "platform/controls/panel_painting.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {

int NotificationBubble::Present(Notification notification) {
  title_.SetText(notification.title);
  title_.SetMaxLines(1);
  text_.SetText(notification.text);
  text_.SetMaxLines(4);
  buttons_.clear();
  for (const Notification::Choice& choice : notification.choices) {
    const auto style = buttons_.empty() ? Button::Style::Primary : Button::Style::Plain;
    AddChild(*buttons_.emplace_back(std::make_unique<Button>(choice.text, style, [this, action = choice.action] {
      Hide();
      if (action) action();
    })));
  }
  expiry_.Start(notification.duration_ms);
  Show();
  return ++shown_;
}

void NotificationBubble::OnScreenChanged() {
  const Rect work_area = WindowManager::Get().WorkArea();
  const int inset = PanelShadowReach() + theme::Margin();
  Rect row{inset, inset, work_area.width - 2 * inset, 0};
  for (Label* label : {&title_, &text_}) {
    row.height = label->PreferredHeight(row.width);
    label->SetBounds(row);
    row.y = row.Bottom() + theme::Units(2);
  }
  if (const int count = static_cast<int>(buttons_.size())) {
    const int pitch = (row.width + theme::Gap()) / count;
    for (int i = 0; i < count; ++i)
      buttons_[i]->SetBounds({row.x + i * pitch, row.y + theme::Gap(), pitch - theme::Gap(), theme::ControlHeight()});
    row.y = buttons_.back()->Bounds().Bottom();
  }
  SetBounds({0, work_area.y, work_area.width, row.y + inset});
}

void NotificationBubble::OnPaint(const DeviceContext& context) {
  PaintPanel(context, ClientRect().Inset(PanelShadowReach()));
}

}  // namespace torvi::platform
