#pragma once

#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The XML text of a document in WAP Binary XML (WAP-192), with the tokens of WML 1.3. Damaged data give the text up
/// to the damage, which the XML parser then reports.
WideString WbxmlToText(std::string_view bytes);

}  // namespace torvi
