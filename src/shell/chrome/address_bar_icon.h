#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/gdi/picture.h"

namespace torvi {

/// The site's own icon if it has been stored, and otherwise the one for any page.
platform::Picture LoadAddressIcon(WideView address, int side);

}  // namespace torvi
