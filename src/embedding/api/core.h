// Starting and stopping the engine: PlatformStartup, ZupoCreateInstance, ZupoEnableAsync and in the end ZupoShutdown,
// all on the user interface's thread. Screens may be made as soon as the first has succeeded.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "embedding/api/events.h"
#include "foundation/status.h"

namespace torvi {

/// Starts the core thread. It may be called again after ZupoShutdown.
Status PlatformStartup();

/// Serif, sans-serif, fantasy, cursive, monospace and the default face. They are taken only when the default face is
/// installed; a serif face that is not is the default face, and any other that is empty or not installed the device's.
using ZupoFontNames = std::array<WideString, 6>;

/// Starts the engine, within the registry's memory limits. After a failure, only ZupoShutdown is left to call.
Status ZupoCreateInstance(ZupoEventCallback callback, const ZupoFontNames& fonts = {});

/// Lets the engine run by itself. Until then it only serves calls.
void ZupoEnableAsync();

/// Runs the queued calls, closes all tabs and screens, saves the history and the preferences, and ends the core
/// thread. No event comes after it has returned.
void ZupoShutdown();

// Around a pan or a kinetic scroll. Meanwhile, and for two seconds after, the engine gives way to other threads.
void CoreUserActivityBegin();
void CoreUserActivityEnd();

void ZupoRunOnCoreThread(std::function<void()> work);
/// False when the work raised, or could not be run.
bool ZupoRunOnCoreThreadSync(const std::function<void()>& work);

constexpr std::string_view ZupoGetSdkVersion() { return "Torvi-SDK-1.0"; }

void ZupoSetMemoryLimits(size_t heap_limit, size_t allocation_limit);
/// Makes the engine act as it does when it runs out of memory itself.
void ZupoRecordOutOfMemory();
/// To be called before ZupoCreateInstance.
void ZupoAddFontFile(WideView path);

}  // namespace torvi
