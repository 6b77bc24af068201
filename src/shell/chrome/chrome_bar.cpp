#include "shell/chrome/chrome_bar.h"

#include "platform/windows/theme.h"

namespace torvi {

namespace theme = platform::theme;

ChromeBar::ChromeBar() {
  SetBackground(theme::kChrome);
  SetPreferredSize({0, theme::SoftKeyBarHeight()});
}

CaptionedElement& ChromeBar::AddButton(WideView name, std::string_view image, std::function<void()> on_click,
                                       CellPlacement placement) {
  auto& button = MakeCell<CaptionedElement>(placement, name, LoadImages(image), std::move(on_click));
  button.SetPreferredSize({theme::SoftKeyBarHeight(), theme::SoftKeyBarHeight()});
  return button;
}

SkinImageSet ChromeBar::LoadImages(std::string_view image) {
  const int side = theme::Units(20);
  return SkinImageSet::FromSkin(image, {side, side});
}

}  // namespace torvi
