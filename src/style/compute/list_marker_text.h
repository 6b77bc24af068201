#pragma once

#include "foundation/strings/wide_string.h"
#include "style/keyword_values.h"

namespace torvi {

/// The number in a list style, without a full stop; empty for none and the bullets.
WideString ListMarkerText(int number, ListStyleType type);

/// Empty below 1, and "...." from 4000 up.
WideString RomanNumeralText(int number, bool upper_case);

}  // namespace torvi
