// Whether stored data may serve again (RFC 2616 §13).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "network/url_types.h"
#include "url/content_type.h"

namespace torvi {

class UrlRep;
struct UrlResponse;

/// Seconds since 1970 of a date in any of the forms of HTTP and of cookies (RFC 6265 §5.1.1).
std::optional<int64_t> ParseHttpDate(std::string_view text);

/// The server has said that the response is, by now, not to be used unchecked.
bool HasExplicitlyExpired(const UrlResponse& response);
bool HasValidator(const UrlResponse& response);

// These take a URL that has a storage.

/// Whether a complete network response serves a load with these options without asking the server.
bool IsFreshEnough(const UrlRep& url, const LoadOptions& options);
/// The data must not outlive their use.
bool ForbidsStoring(const UrlRep& url);
/// The data are complete, and fit for the disk cache and for later sessions.
bool MayKeepOnDisk(const UrlRep& url);
/// The part of that which the user's settings decide, for data from `host` of this type.
bool SettingsKeepOnDisk(SchemeType scheme, WideView host, ContentType type);

}  // namespace torvi
