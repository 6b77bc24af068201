/*
 * Gathers shortages of memory and disk space in one set of flags until they are taken, so repeats
 * in between merge into a single report.
 */
#include "foundation/core/status_condition.h"

#include <utility>

namespace torvi {
namespace {

constinit Flags<Condition> conditions;

}  // namespace

void RecordStatusCondition(Status status) {
  // A hard shortage sets both flags, so a test for `OutOfMemory` alone catches either kind.
  if (status == STATUS_NO_MEMORY) conditions.Set({Condition::HardOutOfMemory, Condition::OutOfMemory});
  if (status == STATUS_SOFT_NO_MEMORY) conditions.Set(Condition::OutOfMemory);
  if (status == STATUS_DISK_FULL) conditions.Set(Condition::DiskFull);
}

Flags<Condition> TakeConditions() { return std::exchange(conditions, {}); }

}  // namespace torvi
