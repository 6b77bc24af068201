// International host names (RFC 3490, with Punycode of RFC 3492).
#pragma once

#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The form in which a host is stored and sent: lower-case ASCII with "xn--" labels. None for an illegal name.
std::optional<NarrowString> CanonicalHostName(std::string_view utf8_host);

/// Decodes each "xn--" label that encodes back to itself; labels end at "." or "@".
WideString IdnaToUnicode(std::string_view host);

}  // namespace torvi
