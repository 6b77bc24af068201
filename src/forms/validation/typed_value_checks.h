// The parts of validation that read numbers, dates and times.
#pragma once

#include <optional>

#include "document/attributes/attr_keywords.h"
#include "document/names/html_names.h"
#include "forms/validation/form_validation.h"

namespace torvi {

/// The type, range and step checks of a number, range, date, week, month, time or date-and-time input.
ValidityFlags FormCheckTypedValue(const HtmlElement& element, InputType type, WideView value);
/// The attribute as a number; nullopt when it is absent or is none.
std::optional<double> NumberAttribute(const HtmlElement& element, HtmlAttr attr);

}  // namespace torvi
