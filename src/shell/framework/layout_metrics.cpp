/*
 * Classifies the screen by its size and density, then takes the bar sizes from the skin and
 * derives from them the scale of the chrome's items. One shared instance holds the result.
 */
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
  // Comparing the shorter and longer sides makes the result independent of rotation. 320 by 240 at
  // 131 pixels per inch is high-resolution QVGA, at 96 it is neither class, and 800 by 480 is VGA.
  if (shorter == 240 && longer == 320)
    metrics.qvga_high_resolution = pixels_per_inch > kStandardPixelsPerInch;
  else
    metrics.vga = shorter >= 480;
  return metrics;
}

LayoutMetrics LayoutMetrics::OfDevice() {
  return ForScreen(platform::WindowManager::Get().ScreenSize(), platform::ConfiguredPixelsPerInch());
}

void LayoutMetrics::TakeBarMeasures(Size bar_item, int skin_scale, int top_offset) {
  bar_unit_width = bar_item.width;
  bar_height = bar_item.height;
  skin_scale_factor = skin_scale;
  address_bar_top_offset = top_offset;
  struct Row {
    int bar_height;
    bool scales_with_skin;
    uint8_t security_item_width;
  };
  constexpr Row kRows[] = {{24, true, 9}, {32, false, 12}, {48, true, 18}, {66, true, 24}};
  for (const Row& row : kRows) {
    if (row.bar_height != bar_height) continue;
    // The scale is used for each listed height except 32: with a skin scale of 2, a bar of 48 gets
    // the item scale 2 and a bar of 32 gets 1.
    item_scale = row.scales_with_skin ? skin_scale_factor : 1;
    security_item_width = row.security_item_width;
  }
}

LayoutMetrics& GetLayoutMetrics() {
  // Screen and density are read at the first call and not again.
  static LayoutMetrics metrics = LayoutMetrics::OfDevice();
  return metrics;
}

}  // namespace torvi
