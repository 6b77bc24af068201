#pragma once

#include "platform/geometry.h"

namespace torvi {

/// The class of the device's screen, which the chrome and the reading of the pen follow.
struct LayoutMetrics {
  /// A quarter-VGA screen, 240 by 320 either way round, with more than 96 pixels to the inch.
  bool qvga_high_resolution = false;
  /// A screen of at least 480 pixels each way.
  bool vga = false;
  int pixels_per_inch = 96;

  static LayoutMetrics ForScreen(Size screen, int pixels_per_inch);
  /// The device's own screen.
  static LayoutMetrics OfDevice();
};

}  // namespace torvi
