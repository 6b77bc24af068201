#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// How the browser introduces itself: the values of NetworkPref::SpoofUserAgentId.
enum class UserAgentId {
  Own = 1,
  IdentifyAsMozilla = 2,
  IdentifyAsMsie = 3,
  MaskAsMozilla = 4,
  MaskAsMsie = 5,
  Mozilla4 = 7,  ///< For plug-ins only.
};

/// The identity that applies to `host`, or to every host when that is empty.
UserAgentId UserAgentIdForServer(WideView host = {});

/// The User-Agent text for `host`. A "Custom User-Agent" preference wins over any identity.
NarrowString BuildUserAgentString(WideView host = {}, std::optional<UserAgentId> identity = std::nullopt);

}  // namespace torvi
