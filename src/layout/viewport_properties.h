#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

/// What a document's viewport meta elements ask for, and what follows from it for the present screen.
struct ViewportProperties {
  /// Stands for "device-width" or "device-height"; 0 means that a value was not given.
  static constexpr int kDeviceSize = -1;

  int declared_width = 0;
  int declared_height = 0;
  int width = 0;
  int height = 0;
  double minimum_scale = 0;
  double maximum_scale = 0;
  double initial_scale = 0;
  bool user_scalable = true;
};

/// Applies the items of one viewport meta content; values that it does not name stay.
void ViewportMetaParseText(ViewportProperties& viewport, WideView content);

/// Works out the effective size and scale for a screen.
void ViewportMetaComplete(ViewportProperties& viewport, Size screen);

}  // namespace torvi
