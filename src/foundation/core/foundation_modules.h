#pragma once

#include "foundation/core/engine_module.h"
#include "foundation/files/folder_manager.h"
#include "foundation/files/zip_archive_cache.h"
#include "foundation/messages/main_thread_poster.h"
#include "foundation/services/clipboard.h"
#include "foundation/services/screen_info.h"
#include "foundation/services/ui_info.h"

namespace torvi {

/// The objects through which the engine reaches the device.
class PlatformServicesModule : public EngineModule {
  UiInfo ui_info_;
  ScreenInfo screen_info_;
  MainThreadPoster main_thread_poster_;
  Clipboard clipboard_;
};

/// The folder table and the open archives.
class FoldersModule : public EngineModule {
 public:
  FoldersModule();
  ~FoldersModule() override;

 private:
  FolderManager folders_;
  ZipArchiveCache archives_;
};

}  // namespace torvi
