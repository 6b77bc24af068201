#pragma once

#include <cstdint>

#include "foundation/strings/wide_string.h"
#include "network/url_types.h"

namespace torvi {

/// True when a load on `port` must be refused because the port belongs to another well-known service. The ports that
/// the user permits for `host` are never refused.
bool IsPortBlocked(WideView host, uint16_t port, SchemeType scheme);

}  // namespace torvi
