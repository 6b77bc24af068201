#pragma once

#include "style/css_value.h"
#include "style/parser/css_token.h"

namespace torvi {

/// A colour, or the keyword of transparent, currentColor or a system colour; empty when the token is none of these.
/// With `quirks`, six hexadecimal digits need no "#".
CssValue ParseColor(const CssToken& token, bool quirks);

}  // namespace torvi
