#pragma once

#include "platform/windows/top_level_window.h"

namespace torvi::platform {

/// The strip along the top of the screen, which names the frontmost page.
class TitleBar : public TopLevelWindow {
 public:
  TitleBar() : TopLevelWindow(Kind::Overlay) {}

  void SetText(std::u16string_view text) override { Window::SetText(text); }

 protected:
  void OnScreenChanged() override;
  void OnPaint(const DeviceContext& context) override;
};

}  // namespace torvi::platform
