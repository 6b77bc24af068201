#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/gdi/picture.h"
#include "platform/geometry.h"

namespace torvi {

class MainWindow;

/// Offers a new tab and the open ones, and carries out what is chosen. `anchor` is on the screen.
void ShowTabsMenu(MainWindow& main_window, const Rect& anchor);
/// A tab's entry shows its page's icon as large as an item of the bars, or the skin's picture of a loaded page.
platform::Picture TabMenuIcon(WideView address);

}  // namespace torvi
