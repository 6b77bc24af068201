#include "widgets/forms/validation_bubble.h"

#include <algorithm>
#include <memory>

#include "display/paint_device.h"
#include "widgets/popup_widget_window.h"
#include "widgets/text/multiline_edit_widget.h"

namespace torvi {
namespace {

constexpr int kFrameWidth = 2;
constexpr int kStartWidth = 116;
constexpr int kWidestWidth = 300;
constexpr int kFirstTickMs = 100;
constexpr int kFlashTickMs = 250;
constexpr int kShownMs = 8000;
/// The control flashes on the odd ones of these ticks; after the last the bubble stays a while, then goes.
constexpr int kFlashTicks = 4;
constexpr int kLastTick = 5;
constexpr CssColor kAlertColor = CssColor::FromRgb(0x0000FF);

}  // namespace

ValidationBubble::ValidationBubble(Widget& control, WideView message) : control_(control) {
  if (!PopupWidgetWindow::CanOpenAt(control)) return;
  auto owned = std::make_unique<MultilineEditWidget>();
  MultilineEditWidget& label = *owned;
  label.MakeLabel();
  label.SetHasCssBackground(false);
  label.SetBackgroundColor(control.GetBackgroundColor().value_or(kCssWhite));
  label.SetForegroundColor(control.GetForegroundColor());
  popup_ = std::make_unique<PopupWidgetWindow>(
      control, std::move(owned), std::max(control.GetDevice()->GetScale(), 100), [this] { popup_.reset(); });
  popup_->SetFrame(kAlertColor, kFrameWidth);
  (void)label.SetText(message);
  // Wider, up to a limit, until the text is no longer much taller than wide.
  int width = kStartWidth;
  const auto height_at = [&label](int at) {
    label.SetSize({at, label.GetRect().height});
    return label.GetContentSize().height;
  };
  int height = height_at(width);
  while (width < kWidestWidth && width * 4 < height * 5) height = height_at(width = width * 4 / 3);
  // A word too long to be broken widens it rather than being cut.
  width = std::max(width, label.GetContentSize().width);
  size_ = {width, height};
  popup_->Place(size_);
  timer_.Start(kFirstTickMs);
}

ValidationBubble::~ValidationBubble() = default;

std::optional<CssColor> ValidationBubble::GetFlashColor() const {
  if (ticks_ > kFlashTicks || ticks_ % 2 == 0) return std::nullopt;
  return kAlertColor;
}

void ValidationBubble::Reposition() {
  if (popup_ && !popup_->IsClosing()) popup_->Place(size_);
}

void ValidationBubble::OnTick() {
  control_.InvalidateAll();
  if (ticks_ > kLastTick) {
    if (popup_) popup_->Close();
    return;
  }
  timer_.Start(ticks_++ == kFlashTicks ? kShownMs : kFlashTickMs);
}

}  // namespace torvi
