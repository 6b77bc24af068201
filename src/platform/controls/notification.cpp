#include "platform/controls/notification.h"

#include <algorithm>
#include <string>

#include "platform/controls/buttons.h"
#include "platform/controls/panel_painting.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

constexpr int kTextLines = 4;

int Inset() { return PanelShadowReach() + theme::Margin(); }

std::u16string Decimal(size_t number) {
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}

}  // namespace

int NotificationBubble::TextWidth(int work_area_width) { return work_area_width - 2 * Inset(); }

int NotificationBubble::Present(Notification notification) {
  title_.SetText(notification.title);
  title_.SetMaxLines(1);
  text_.SetMaxLines(kTextLines);
  full_text_ = std::move(notification.text);
  more_ = std::move(notification.more);
  buttons_.clear();
  more_button_ = nullptr;
  for (const Notification::Choice& choice : notification.choices) {
    const auto style = buttons_.empty() ? Button::Style::Primary : Button::Style::Plain;
    AddChild(*buttons_.emplace_back(std::make_unique<Button>(choice.text, style, [this, action = choice.action] {
      Hide();
      if (action) action();
    })));
  }
  pages_.clear();
  page_ = 0;
  paged_width_ = 0;
  Paginate();
  // It shows only while there is more than one page, which a turn of the device may change.
  if (!more_.empty()) {
    more_button_ =
        buttons_.emplace_back(std::make_unique<Button>(u"", Button::Style::Plain, [this] { TurnPage(shown_); })).get();
    AddChild(*more_button_);
  }
  ShowPage(0);
  duration_ms_ = notification.duration_ms;
  expiry_.Start(duration_ms_);
  Show();
  return ++shown_;
}

bool NotificationBubble::TurnPage(int shown) {
  if (shown != shown_ || !IsVisible() || pages_.size() < 2) return false;
  ShowPage((page_ + 1) % pages_.size());
  expiry_.Start(duration_ms_);
  return true;
}

void NotificationBubble::Paginate() {
  const int width = TextWidth(WindowManager::Get().WorkArea().width);
  if (width == paged_width_) return;
  paged_width_ = width;
  // The page that shows keeps its first character in view.
  const size_t shown_from = page_ < pages_.size() ? pages_[page_].first : 0;
  pages_.clear();
  if (more_.empty()) {
    pages_.emplace_back(0, full_text_.size());
  } else {
    const std::u16string_view text = full_text_;
    const std::vector<std::u16string_view> lines = theme::BodyFont().Wrap(text, std::max(width, 1));
    for (size_t first = 0; first < lines.size(); first += kTextLines) {
      const std::u16string_view last = lines[std::min(first + kTextLines, lines.size()) - 1];
      pages_.emplace_back(lines[first].data() - text.data(), last.data() + last.size() - text.data());
    }
    if (pages_.empty()) pages_.emplace_back(0, 0);
  }
  page_ = 0;
  while (page_ + 1 < pages_.size() && pages_[page_ + 1].first <= shown_from) ++page_;
}

void NotificationBubble::ShowPage(size_t page) {
  page_ = std::min(page, pages_.size() - 1);
  const auto [from, to] = pages_[page_];
  text_.SetText(std::u16string_view(full_text_).substr(from, to - from));
  if (more_button_) {
    more_button_->SetVisible(pages_.size() > 1);
    more_button_->SetText(more_ + u"  " + Decimal(page_ + 1) + u"/" + Decimal(pages_.size()));
  }
  RequestLayout();
}

void NotificationBubble::OnScreenChanged() {
  if (!pages_.empty() && TextWidth(WindowManager::Get().WorkArea().width) != paged_width_) {
    Paginate();
    ShowPage(page_);
  }
  const Rect work_area = WindowManager::Get().WorkArea();
  const int inset = Inset();
  Rect row{inset, inset, work_area.width - 2 * inset, 0};
  for (Label* label : {&title_, &text_}) {
    row.height = label->PreferredHeight(row.width);
    label->SetBounds(row);
    row.y = row.Bottom() + theme::Units(2);
  }
  const auto shown = std::ranges::count_if(buttons_, [](const auto& button) { return button->IsVisible(); });
  if (const int count = static_cast<int>(shown)) {
    const int pitch = (row.width + theme::Gap()) / count;
    int i = 0;
    for (const auto& button : buttons_)
      if (button->IsVisible())
        button->SetBounds({row.x + i++ * pitch, row.y + theme::Gap(), pitch - theme::Gap(), theme::ControlHeight()});
    row.y += theme::Gap() + theme::ControlHeight();
  }
  SetBounds({0, work_area.y, work_area.width, row.y + inset});
}

void NotificationBubble::OnPaint(const DeviceContext& context) {
  PaintPanel(context, ClientRect().Inset(PanelShadowReach()));
}

}  // namespace torvi::platform
