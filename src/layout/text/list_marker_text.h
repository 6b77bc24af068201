#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Empty below 1, and "...." from 4000 up.
WideString RomanNumeralText(int number, bool upper_case);

}  // namespace torvi
