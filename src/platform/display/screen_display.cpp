#include "platform/display/screen_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace torvi::platform {

Size ConfiguredScreenSize() {
  constexpr int kShortestSide = 160;
  constexpr int kLongestSide = 4096;
  const char* setting = std::getenv("TORVI_SCREEN");
  Size size;
  const bool is_usable = setting && std::sscanf(setting, "%4dx%4d", &size.width, &size.height) == 2 &&
                         std::min(size.width, size.height) >= kShortestSide &&
                         std::max(size.width, size.height) <= kLongestSide;
  return is_usable ? size : Size{480, 800};
}

}  // namespace torvi::platform
