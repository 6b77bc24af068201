#pragma once

#include "platform/geometry.h"

namespace torvi {

class MainWindow;

/// Offers the launch menu of the bottom chrome, and carries out what is chosen. `anchor` is on the screen.
void ShowLaunchMenu(MainWindow& main_window, const Rect& anchor);

}  // namespace torvi
