// The checks of WML inputs against their format masks, and their WML variables.
#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// Checks the input's present text and stores it in its WML variable. False when the text was refused.
bool WmlCheckAndStoreInput(DocumentParts& document, HtmlElement& input);
/// The initial text of an input in a WML window: its variable, else its value attribute, if that fits the format.
std::optional<WideString> WmlDefaultInputValue(DocumentParts& document, const HtmlElement& input);

}  // namespace torvi
