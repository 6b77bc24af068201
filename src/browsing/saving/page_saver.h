#pragma once

#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

/// Saves a page so that it can be read without the network. What the cache holds of its pictures, style sheets,
/// scripts and frames goes into a companion folder, "name_files"; every other address in it is made absolute.
Status SavePageWithFiles(const Url& url, WideView path, std::string_view forced_encoding);

/// The name, extended if need be so that the file is read as that type again.
WideString FileNameForContent(WideView name, ContentType type);

}  // namespace torvi
