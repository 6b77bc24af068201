#pragma once

#include "embedding/module_table.h"

namespace torvi::driver {

/// Runs the engine on this thread for as long as it exists.
class RunningEngine {
 public:
  RunningEngine() { RaiseIfError(StartEngine()); }
  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;
  ~RunningEngine() { StopEngine(); }
};

}  // namespace torvi::driver
