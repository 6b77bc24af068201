#pragma once

#include <span>

#include "foundation/core/engine_globals.h"
#include "foundation/status.h"

namespace torvi {

/// Every module of the engine, in starting order.
std::span<const ModuleFactory> ModuleTable();

/// Starts the engine on the calling thread, within the memory limits that the registry sets. After a failure nothing
/// is left running.
Status StartEngine(EngineStartupParameters parameters = {});
/// Does nothing when the engine is not running.
void StopEngine();

}  // namespace torvi
