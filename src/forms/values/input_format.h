// The format masks of WML inputs, and of other inputs that carry a format attribute.
#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

class FramesDocument;
class HtmlElement;

/// Whether one character fits a mask character of "AaNnXxMm".
bool FormatMaskCharMatches(char16_t mask, char16_t c);
/// Whether the text satisfies the input's format. A format that cannot be read accepts anything.
bool InputFormatMatches(const HtmlElement& input, WideView text);
/// Checks the input's present text and stores it in its WML variable. False when the text was refused.
bool WmlCheckAndStoreInput(FramesDocument& document, HtmlElement& input);
/// The initial text of an input in a WML window: its variable, else its value attribute, if that fits the format.
std::optional<WideString> WmlDefaultInputValue(FramesDocument& document, const HtmlElement& input);

}  // namespace torvi
