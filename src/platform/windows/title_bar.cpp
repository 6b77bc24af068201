/*
 * Lays the bar across the full width of the screen, again whenever the screen changes, and paints
 * its text in bold on the chrome colour.
 */
#include "platform/windows/title_bar.h"

#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {

void TitleBar::OnScreenChanged() {
  SetBounds({0, 0, WindowManager::Get().ScreenSize().width, theme::TitleBarHeight()});
}

void TitleBar::OnPaint(const DeviceContext& context) {
  context.Fill(ClientRect(), theme::kChrome);
  context.DrawText(Text(), ClientRect().Inset(theme::Margin(), 0), {{theme::Units(11), true}, theme::kChromeText});
}

}  // namespace torvi::platform
