#pragma once

#include <cstdint>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Sorting and number text as the user's locale has them. For dates, see `FormatTimeText`.
class Locale {
 public:
  /// Negative, 0 or positive.
  static int CompareStrings(WideView first, WideView second, bool ignore_case);
  static WideString FormatInt(int64_t value, bool grouping);
  static WideString FormatUInt64(uint64_t value, bool grouping);
  static WideString FormatDouble(double value, int decimals, bool grouping);
};

}  // namespace torvi
