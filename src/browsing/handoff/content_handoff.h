#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;
class Tab;

/// Passes content that the browser does not show, such as DRM objects, to the device's program for it.
Status StartContentHandoff(const Url& url, Tab& window);
/// For content whose handler loads the address itself, as certificates: starts it once the headers name the type, so
/// that the browser need not load the data. When nothing takes it, the user is told.
Status StartContentHandoffOnHeaders(const Url& url, Tab& window);
/// Protected messages and content go to the device's DRM agent from their first data on, while the rest of the load
/// goes on into the file that it is given.
bool IsHandedOffOnFirstData(const Url& url);
/// Whether the device names a handler for the content's type, which would take its address.
bool HasMimeHandler(const Url& url);

/// Moves a downloaded file into the device's store of protected content, and with `open` hands it on from there.
Status StoreDrmContent(WideView path, WideView destination, std::string_view content_type, bool open);
/// Starts the device's Java installer for the address of a descriptor.
Status ContentHandoffJad(WideView address);

}  // namespace torvi
