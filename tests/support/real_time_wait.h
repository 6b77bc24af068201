#pragma once

#include <chrono>
#include <functional>

namespace torvi {

/// Waits until `condition` holds, in real time, which other threads and programs keep whatever the engine's clock
/// does; false when it still does not hold after `patience`. It asks again every millisecond or so.
bool WaitInRealTime(const std::function<bool()>& condition,
                    std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace torvi
