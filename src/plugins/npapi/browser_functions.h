// The browser's side of the published plug-in interface: the table of functions that every library is given.
#pragma once

#include <string_view>

#include "platform/status_codes.h"
#include "plugins/npapi/npapi_types.h"

namespace torvi {

class Url;

/// Lines of `text` up to the first empty one become headers of the request for `url`.
Status NpnSetRequestHeaders(const Url& url, std::string_view text);
/// Makes the request for `url` a POST of `body`, whose leading block of header lines goes into its headers.
void NpnPostBody(const Url& url, std::string_view body);
/// The body of a POST read from the file that `path` names, 8-bit text.
void NpnPostFile(const Url& url, std::string_view path);

/// The common request behind every URL entry of the table; `flags` are PluginRequestFlag bits.
NPError NpnRequestUrl(int flags, NPP npp, const char* url_text, const char* target, uint32_t length, const char* buffer,
                      NPBool file, void* notify_data, const char* headers);

/// Size 200, version 17, 49 functions.
const NPNetscapeFuncs& NpapiBrowserFunctions();

}  // namespace torvi
