// What document.domain may be set to.
#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The domain that a page whose domain is `current` gets when a script sets `requested`: the same, or a shorter
/// tail of it that begins after a dot and still holds a dot itself, so that a page can never claim a whole top-level
/// domain. A dotted IPv4 address stays as it is. Nothing when the request is refused.
std::optional<WideView> RelaxedDomain(WideView current, WideView requested);

}  // namespace torvi
