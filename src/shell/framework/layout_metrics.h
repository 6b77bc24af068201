#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace torvi {

/// The class of the device's screen, which the chrome and the reading of the pen follow.
struct LayoutMetrics {
  /// A quarter-VGA screen, 240 by 320 either way round, with more than 96 pixels to the inch.
  bool qvga_high_resolution = false;
  /// A screen of at least 480 pixels each way.
  bool vga = false;
  int pixels_per_inch = 96;
  /// The size of the skin's picture of the Stop button, which every item of the bars takes.
  int bar_height = 0;
  int bar_unit_width = 0;
  int skin_scale_factor = 1;
  /// What the chrome's own measures are multiplied by. 0 until a bar height that skins are drawn for is taken.
  int item_scale = 0;
  /// Where the text of the address field starts below the top of its bar.
  int address_bar_top_offset = 5;
  /// The room of the padlock beside the address field, as high as the bar. 0 until it is known, as `item_scale`.
  uint8_t security_item_width = 0;

  static LayoutMetrics ForScreen(Size screen, int pixels_per_inch);
  /// The device's own screen.
  static LayoutMetrics OfDevice();

  /// From the skin: `bar_item` is the size of its Stop picture. A bar height that no skin is drawn for leaves the item
  /// scale and the padlock's room as they were.
  void TakeBarMeasures(Size bar_item, int skin_scale_factor, int address_bar_top_offset);
};

/// The one of the process, which the main window fills in from the skin when it starts.
LayoutMetrics& GetLayoutMetrics();

}  // namespace torvi
