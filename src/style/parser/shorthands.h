#pragma once

#include <functional>
#include <vector>

#include "style/css_property.h"
#include "style/css_value.h"

namespace torvi {

class ValueParser;

/// One value for each of the shorthand's longhands, those not written at their initial values; none when the text is
/// malformed. Tokens that are left over are the caller's to notice.
std::vector<CssValue> ParseShorthand(CssProperty shorthand, ValueParser& parser);

/// The text of a property, given the values of longhands. Empty for a shorthand that cannot express them.
WideString SerializePropertyValue(CssProperty property, const std::function<CssValue(CssProperty)>& get_longhand);

}  // namespace torvi
