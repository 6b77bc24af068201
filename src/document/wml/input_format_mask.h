// The format masks of WML inputs, and of other inputs that carry a format attribute.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// Whether one character fits a mask character of "AaNnXxMm".
bool FormatMaskCharMatches(char16_t mask, char16_t c);
/// Whether the text satisfies the input's format. A format that cannot be read accepts anything.
bool InputFormatMatches(const HtmlElement& input, WideView text);
/// Whether the input names a format, or whether an empty text is allowed, so that its text must be checked.
bool InputHasFormat(const HtmlElement& input);

}  // namespace torvi
