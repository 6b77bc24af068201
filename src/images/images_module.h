#pragma once

#include "foundation/core/engine_module.h"
#include "images/image_manager.h"
#include "images/platform_overlay_hook.h"

namespace torvi {

/// Owns the image manager and the link to the platform's overlay. The DocumentMemoryManager sets the cache's size.
class ImagesModule final : public EngineModule {
 public:
  bool FreeCachedData(bool /*top_level*/) override { return manager_.ShrinkTo(0); }

 private:
  PlatformOverlayHook overlay_hook_;
  ImageManager manager_;
};

}  // namespace torvi
