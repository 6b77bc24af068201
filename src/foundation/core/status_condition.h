#pragma once

#include <cstdint>

#include "foundation/containers/flags.h"
#include "foundation/status.h"

namespace torvi {

inline bool IsConditionStatus(Status status) {
  return status == STATUS_NO_MEMORY || status == STATUS_SOFT_NO_MEMORY || status == STATUS_DISK_FULL;
}

/// Notes that memory or disk space ran out where nobody could be told; the user hears of it before the next message
/// is delivered. Any other status is ignored.
void RecordStatusCondition(Status status);

enum class Condition : uint8_t { HardOutOfMemory = 1, OutOfMemory = 2, DiskFull = 4 };
/// What has been recorded since the last call.
Flags<Condition> TakeConditions();

}  // namespace torvi
