#pragma once

#include "foundation/status.h"

namespace torvi {

inline bool IsConditionStatus(Status status) {
  return status == STATUS_NO_MEMORY || status == STATUS_SOFT_NO_MEMORY || status == STATUS_DISK_FULL;
}

/// Notes that memory or disk space ran out where nobody could be told; the user hears of it before the next message
/// is delivered. Any other status is ignored.
void RecordStatusCondition(Status status);

}  // namespace torvi
