#include "platform/controls/panel_painting.h"

#include "platform/windows/theme.h"

namespace torvi::platform {

int PanelShadowReach() { return theme::Units(4); }

void PaintPanel(const DeviceContext& context, const Rect& panel) {
  constexpr int kDarkestShadow = 70;
  const int radius = theme::Units(7);
  const int reach = PanelShadowReach();
  for (int ring = 0; ring < reach; ++ring) {
    const auto alpha = static_cast<uint8_t>(kDarkestShadow * (reach - ring) * (reach - ring) / (reach * reach));
    context.FrameRounded(panel.Inset(-ring - 1), radius + ring + 1, 1, theme::kChrome.WithAlpha(alpha));
  }
  context.FillRounded(panel, radius, theme::kSurface);
}

}  // namespace torvi::platform
