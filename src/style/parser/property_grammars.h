#pragma once

#include "style/css_property.h"
#include "style/parser/value_parser.h"

namespace torvi {

/// The values that a longhand takes besides inherit.
const ValueGrammar& GetGrammar(CssProperty longhand);

}  // namespace torvi
