#pragma once

#include "foundation/core/engine_module.h"
#include "foundation/singleton.h"
#include "foundation/status.h"

namespace torvi {

class Url;
class WindowCommander;

/// Where the engine offers a load that it is about to start, so that an embedder could read the response itself.
/// Our user interface takes no load over, so every offer is declined and the engine loads as usual.
class UrlFetchService final : public Singleton<UrlFetchService> {
 public:
  /// STATUS_NOT_SUPPORTED however often it is asked; the address is left as it is.
  [[nodiscard]] Status StartFetch(const Url& url, WindowCommander* commander) const;
};

/// Owns the fetch service from the engine's start to its stop.
class UrlFetchModule final : public EngineModule {
  UrlFetchService service_;
};

}  // namespace torvi
