#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "network/url_errors.h"

namespace torvi {

class Url;

/// The error for a failed file operation. One without a code of its own leaves its description on `url`.
UrlError StatusToPlatformError(Status status, const Url& url, WideView operation);

}  // namespace torvi
