#pragma once

#include "embedding/module_table.h"

namespace torvi::driver {

/// Runs the engine on this thread for as long as it exists: all of it, or only what documents outside a window need.
class RunningEngine {
 public:
  explicit RunningEngine(EngineScope scope = EngineScope::Browser) { RaiseIfError(StartEngine({}, scope)); }
  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;
  ~RunningEngine() { StopEngine(); }
};

}  // namespace torvi::driver
