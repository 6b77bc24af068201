#pragma once

#include <optional>

#include "widgets/values/date_values.h"

namespace torvi {

enum class CalendarKind { Month, Week, Date };

/// Which days a calendar offers.
struct CalendarLimits {
  std::optional<DateValue> minimum;  ///< Of a week or a month, its first day.
  std::optional<DateValue> maximum;  ///< Of a week or a month, its last day.
  /// In days, weeks or months since 1970, by the kind. A step of at most 1 leaves every one.
  double base = 0;
  double step = 0;

  bool Allows(DateValue date, CalendarKind kind) const;
};

}  // namespace torvi
