// Downloads, feeds, the cache, cookies, connections and the schemes that the user interface serves.
#pragma once

#include <string_view>
#include <vector>

#include "embedding/api/types.h"
#include "foundation/status.h"

namespace torvi {

/// Starts a download, or takes over the one of a ZupoDownloadRequest. A bare file name lands in the download
/// directory. It is reported by ZUPO_EVENT_TRANSFER_STATE, and with `report_data` by ZUPO_EVENT_TRANSFER_DATA too.
/// None when it cannot start or is already running.
ZupoTransfer ZupoTransferCreate(WideView address, WideView path, bool report_data = false);
void ZupoTransferStop(ZupoTransfer transfer);
void ZupoTransferResume(ZupoTransfer transfer);
/// The file stays.
void ZupoTransferRemove(ZupoTransfer transfer);
/// Gives a downloaded file to the device's store of protected content.
void ZupoHandOffContent(WideView path, WideView destination, std::string_view content_type, bool open);

/// Loads a feed and subscribes to it.
void ZupoFeedOpen(WideView address);
/// Ends the subscription.
void ZupoFeedOpenOther(WideView address);
/// Loads every known feed again; each new entry is told as for ZupoFeedOpen.
void ZupoFeedCancel();

/// The name under which the address would be saved; may be empty.
WideString ZupoUrlGetFileName(WideView address);
/// Drops what has been loaded of it.
void ZupoUrlUnload(WideView address);
void ZupoUrlCleanupNow();
void ZupoCacheClear();

struct ZupoCookie {
  NarrowString name{};
  NarrowString server{};
  /// Its components, each followed by "/": "a/b/"; empty for the root.
  NarrowString path{};
  NarrowString value{};
  int64_t expires = 0;  ///< Seconds since 1970; 0 for the end of the session.
};

std::vector<ZupoCookie> ZupoCookieListGet();
/// Deletes by name, server and path, with or without a "/" in front; an empty one matches all. The path matches
/// itself and the paths below it.
void ZupoCookieDelete(const ZupoCookie& pattern);
void ZupoCookiesDeleteAll();

/// Gives the network layer the two folders that it starts from, each cut to 259 characters, in place of the program's
/// folder. They count only before PlatformStartup: afterwards STATUS_ERROR and nothing changes. STATUS_NULL_POINTER
/// when either is missing.
Status ZupoNetworkSetup(const char* first_path, const char* second_path);

/// The networks through which the device can connect.
std::vector<WideString> ZupoConnectionGetNames();
/// -1 when none is chosen.
int ZupoConnectionGetCurrent();
/// -1 leaves the choice to the device.
bool ZupoConnectionSelect(int index);

/// From now on each load of the scheme raises ZUPO_EVENT_SCHEME_REQUEST.
void ZupoRegisterScheme(std::string_view name);
void ZupoStreamSetContentType(ZupoStream stream, std::string_view content_type);
void ZupoStreamWrite(ZupoStream stream, WideView text);
void ZupoStreamFinish(ZupoStream stream);
void ZupoStreamAbort(ZupoStream stream);

}  // namespace torvi
