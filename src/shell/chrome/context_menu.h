#pragma once

#include "embedding/api/events.h"

namespace torvi {

/// The menu for whatever is tapped and held.
class ContextMenu {
 public:
  /// For the current tab's page. Carries out what is chosen.
  static void ShowForPage(const ZupoContextMenu& request, Point screen_point);
};

}  // namespace torvi
