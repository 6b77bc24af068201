#pragma once

#include "embedding/api/stores.h"

namespace torvi {

/// The panel of the bookmarks, or of the saved pages.
class BookmarkManager {
 public:
  static void Run(ZupoHotlist list);
};

}  // namespace torvi
