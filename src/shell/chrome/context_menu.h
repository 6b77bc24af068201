#pragma once

#include <optional>

#include "embedding/api/events.h"
#include "embedding/api/stores.h"

namespace torvi {

/// The menu for whatever is tapped and held. The shell's own text fields have theirs built in.
class ContextMenu {
 public:
  /// What is left for the owner of a list to do.
  enum class ItemCommand { OpenInNewTab, Edit, Delete };

  /// For the current tab's page. Carries out what is chosen.
  static void ShowForPage(const ZupoContextMenu& request, Point screen_point);
  /// For a bookmark, a saved page or, when `address` is empty, a folder. It sends the link itself if asked to.
  static std::optional<ItemCommand> ShowForListItem(ZupoHotlist list, WideView address, Point screen_point);
};

}  // namespace torvi
