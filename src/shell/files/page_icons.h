// The icons of the sites that have been visited: one file for each host, holding the width, the height and the pixels.
#pragma once

#include "embedding/api/windows.h"
#include "platform/gdi/picture.h"

namespace torvi {

/// A bare host name serves as an address too. Empty for an address without a host.
WideString PageIconPath(WideView address);
void SavePageIcon(WideView address, const ZupoPageIcon& icon);
/// At its own size, or scaled to `size`. Empty when there is none.
platform::Picture LoadPageIcon(WideView address, Size size = {});

}  // namespace torvi
