#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The script in the UTF-8 text of a javascript: address, whose %XX escapes are bytes of `charset`.
WideString DecodeJavascriptUrlText(std::string_view text, std::string_view charset);

}  // namespace torvi
