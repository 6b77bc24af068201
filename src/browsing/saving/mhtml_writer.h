#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;
class Tab;

/// Saves the page that `window` shows for `url`, with all that it has loaded, as one archive (RFC 2557).
Status SaveAsMhtml(const Url& url, WideView path, Tab& window);

}  // namespace torvi
