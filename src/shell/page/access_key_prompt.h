#pragma once

#include "embedding/api/types.h"
#include "platform/geometry.h"

namespace torvi {

/// Puts the tab in access-key mode, where the next key that is one of the page's access keys acts on its element,
/// and tells the user which keys there are. A page without any is said to have none, and the mode stays off.
void BeginAccessKeys(ZupoWindow window);

/// Lists the page's access keys in a menu; the one chosen acts as if its key had been pressed in access-key mode.
void ShowAccessKeyMenu(ZupoWindow window, const Rect& anchor);

/// Whether the page has any access key, so that a menu can offer them.
bool HasAccessKeys(ZupoWindow window);

}  // namespace torvi
