#pragma once

#include "platform/geometry.h"

namespace torvi {

class MainWindow;

/// Offers a new tab and the open ones, and carries out what is chosen. `anchor` is on the screen.
void ShowTabsMenu(MainWindow& main_window, const Rect& anchor);

}  // namespace torvi
