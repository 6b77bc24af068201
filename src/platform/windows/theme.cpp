/*
 * Turns the theme's units into pixels and holds the words and icons that a program may replace.
 */
#include "platform/windows/theme.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/window_manager.h"

namespace torvi::platform::theme {

// On a 480 by 640 screen, Units(5) is 5 * 480 / 240 = 10 pixels.
int Units(float units) {
  constexpr float kUnitsAcross = 240;
  const WindowManager* manager = WindowManager::TryGet();
  const Size screen = manager ? manager->ScreenSize() : ConfiguredScreenSize();
  const int pixels = static_cast<int>(std::lround(units * std::min(screen.width, screen.height) / kUnitsAcross));
  return units > 0 ? std::max(pixels, 1) : pixels;
}

Words& GetWords() {
  static Words words;
  return words;
}

MenuIcons& GetMenuIcons() {
  static MenuIcons icons;
  return icons;
}

}  // namespace torvi::platform::theme
