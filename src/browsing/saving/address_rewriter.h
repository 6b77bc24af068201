#pragma once

#include <functional>

#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

/// What a page does with an address.
enum class AddressUse { Link, Resource, StyleSheet, Frame };

/// Gives the text that takes the place of an address.
using AddressMapper = std::function<WideString(const Url& url, AddressUse use)>;

/// Copies HTML or XML with its addresses mapped. What names its base or its charset is left out.
WideString RewriteMarkupAddresses(WideView markup, const Url& base, const AddressMapper& map);

/// The same for a style sheet.
WideString RewriteCssAddresses(WideView css, const Url& base, const AddressMapper& map);

}  // namespace torvi
