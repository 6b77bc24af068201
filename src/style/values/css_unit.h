#pragma once

#include <optional>
#include <string_view>

#include "style/css_value.h"

namespace torvi {

/// The unit of length with that name, in any case.
std::optional<CssUnit> LookUpLengthUnit(WideView name);
/// What is written after a number; empty for a plain one.
std::string_view GetUnitName(CssUnit unit);

/// Appends a number as CSS writes it: without an exponent, in as few digits as give it back.
void SerializeCssNumber(float number, WideString& out);

}  // namespace torvi
