#include "shell/framework/layout_metrics.h"

#include <algorithm>

#include "platform/display/screen_display.h"
#include "platform/windows/window_manager.h"

namespace torvi {

LayoutMetrics LayoutMetrics::ForScreen(Size screen, int pixels_per_inch) {
  constexpr int kStandardPixelsPerInch = 96;
  const int shorter = std::min(screen.width, screen.height);
  const int longer = std::max(screen.width, screen.height);
  LayoutMetrics metrics{.pixels_per_inch = pixels_per_inch};
  if (shorter == 240 && longer == 320)
    metrics.qvga_high_resolution = pixels_per_inch > kStandardPixelsPerInch;
  else
    metrics.vga = shorter >= 480;
  return metrics;
}

LayoutMetrics LayoutMetrics::OfDevice() {
  return ForScreen(platform::WindowManager::Get().ScreenSize(), platform::ConfiguredPixelsPerInch());
}

}  // namespace torvi
