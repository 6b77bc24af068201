#pragma once

#include <span>

#include "foundation/core/engine_globals.h"
#include "foundation/status.h"

namespace torvi {

/// How much of the engine a start brings up.
enum class EngineScope {
  /// Every module: what windows, their documents and their scripts use.
  Browser,
  /// The device, text and fonts, preferences, markup and URLs: what it takes to parse, query, transform and serialize
  /// documents that no window shows and no script runs in.
  Documents,
};

/// The modules of a scope, in starting order: every module, or the first of them.
std::span<const ModuleFactory> ModuleTable(EngineScope scope = EngineScope::Browser);

/// Starts the engine on the calling thread, within the memory limits that the registry sets. After a failure nothing
/// is left running.
Status StartEngine(EngineStartupParameters parameters = {}, EngineScope scope = EngineScope::Browser);
/// Does nothing when the engine is not running.
void StopEngine();

}  // namespace torvi
