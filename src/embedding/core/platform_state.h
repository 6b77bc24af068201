#pragma once

#include <memory>

#include "embedding/core/handle_table.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/screens/screen_entry.h"
#include "foundation/singleton.h"

namespace torvi {

/// All that lives on the core thread, from its start to its end. The screens outlast the engine that paints on them.
struct PlatformState : Singleton<PlatformState> {
  HandleTable<ZupoScreen, ScreenEntry> screens;
  HandleTable<ZupoView, DisplayView> views;
  std::unique_ptr<ZupoInstance> instance;
};

}  // namespace torvi
