#pragma once

#include <memory>

#include "foundation/core/engine_module.h"

namespace torvi {

/// The URL layer and the network below it. It needs the preferences, the language file and the charsets.
class UrlModule final : public EngineModule {
 public:
  UrlModule();
  ~UrlModule() override;

  bool FreeCachedData(bool top_level) override;

 private:
  struct Managers;
  std::unique_ptr<Managers> managers_;
};

}  // namespace torvi
