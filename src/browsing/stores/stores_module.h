#pragma once

#include "browsing/stores/hotlist_manager.h"
#include "foundation/core/engine_module.h"

namespace torvi {

/// Owns the user's bookmarks and saved pages. They are read when first asked for, and written only on request.
class HotlistModule final : public EngineModule {
  BookmarkHotlist bookmarks_;
  SavedPagesManager saved_pages_;
};

}  // namespace torvi
