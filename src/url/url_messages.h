#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

// Posted to every handler that loads a URL, with the UrlId as first parameter. After MSG_URL_MOVED the messages
// carry the id of the new target (Url::FinalId).

/// Content handled outside a document is complete. An ordinary load ends with MSG_URL_DATA_LOADED instead.
inline constexpr MessageId MSG_URL_LOADING_DONE{1};
/// Type, length and status are known. Precedes the first MSG_URL_DATA_LOADED of a load.
inline constexpr MessageId MSG_HEADER_LOADED{45};
/// The stored data of an image were replaced.
inline constexpr MessageId MSG_URL_REFRESH_IMAGE{57};
/// The next part of a multipart URL replaces the stored data.
inline constexpr MessageId MSG_URL_NEXT_PART{81};
/// In place of MSG_HEADER_LOADED: the server confirmed the stored data.
inline constexpr MessageId MSG_URL_DATA_REUSED{83};
/// More data can be read. The last one of a load finds a status other than LoadStatus::Loading.
inline constexpr MessageId MSG_URL_DATA_LOADED{124};
/// The server is slow to answer; the load goes on.
inline constexpr MessageId MSG_URL_LOADING_DELAYED{127};
/// Ends a load. Second parameter: a UrlError, or a language-string id.
inline constexpr MessageId MSG_URL_LOADING_FAILED{128};
/// The URL was redirected. Second parameter: the UrlId of the target.
inline constexpr MessageId MSG_URL_MOVED{130};

}  // namespace torvi
