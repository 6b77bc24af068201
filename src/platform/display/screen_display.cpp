/*
 * Reads the screen's size and density from one environment variable, each on its own: "@192" alone
 * gives 480x800 at 192 pixels per inch.
 */
#include "platform/display/screen_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torvi::platform {

Size ConfiguredScreenSize() {
  constexpr int kShortestSide = 160;
  constexpr int kLongestSide = 4096;
  const char* setting = std::getenv("TORVI_SCREEN");
  Size size;
  // Both numbers must be read before they are compared. Each takes at most four digits, so
  // "10000x800" stops after 1000, finds no "x" and falls back to the default, as "100x800" does
  // for its short side.
  const bool is_usable = setting && std::sscanf(setting, "%4dx%4d", &size.width, &size.height) == 2 &&
                         std::min(size.width, size.height) >= kShortestSide &&
                         std::max(size.width, size.height) <= kLongestSide;
  return is_usable ? size : Size{480, 800};
}

int ConfiguredPixelsPerInch() {
  constexpr int kStandard = 96;
  constexpr int kLeast = 48;
  constexpr int kMost = 1200;
  const char* setting = std::getenv("TORVI_SCREEN");
  const char* density = setting ? std::strchr(setting, '@') : nullptr;
  int pixels_per_inch = 0;
  const bool is_usable = density && std::sscanf(density + 1, "%4d", &pixels_per_inch) == 1 &&
                         pixels_per_inch >= kLeast && pixels_per_inch <= kMost;
  return is_usable ? pixels_per_inch : kStandard;
}

}  // namespace torvi::platform
