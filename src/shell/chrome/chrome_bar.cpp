/*
 * Keeps the bar and its square buttons at one height. AddButton makes each button at the current
 * height and remembers it in `buttons_`, so that FitToBarHeight can later resize them together
 * with the bar.
 */
#include "shell/chrome/chrome_bar.h"

#include "platform/windows/theme.h"
#include "shell/framework/layout_metrics.h"

namespace torvi {

namespace theme = platform::theme;

ChromeBar::ChromeBar() {
  SetBackground(theme::kChrome);
  SetPreferredSize({0, BarHeight()});
}

int ChromeBar::BarHeight() {
  const int skin_bar = GetLayoutMetrics().bar_height;
  // A skin height of zero or less counts as not given.
  return skin_bar > 0 ? skin_bar : theme::SoftKeyBarHeight();
}

void ChromeBar::FitToBarHeight() {
  const int height = BarHeight();
  // Only the height is replaced; a width asked for earlier stays.
  SetPreferredSize({AskedSize().width, height});
  for (CaptionedElement* button : buttons_) button->SetPreferredSize({height, height});
}

CaptionedElement& ChromeBar::AddButton(WideView name, std::string_view image, std::function<void()> on_click,
                                       CellPlacement placement) {
  auto& button = MakeCell<CaptionedElement>(placement, name, LoadImages(image), std::move(on_click));
  button.SetPreferredSize({BarHeight(), BarHeight()});
  buttons_.push_back(&button);
  return button;
}

SkinImageSet ChromeBar::LoadImages(std::string_view image) {
  const int side = theme::Units(20);
  return SkinImageSet::FromSkin(image, {side, side});
}

}  // namespace torvi
