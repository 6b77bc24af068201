#pragma once

#include "platform/geometry.h"

namespace torvi {

class MainWindow;

/// Offers the browser's main menu, and carries out what is chosen. `anchor` is on the screen.
void ShowLaunchMenu(MainWindow& main_window, const Rect& anchor);

}  // namespace torvi
