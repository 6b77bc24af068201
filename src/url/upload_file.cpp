/*
 * Works out which file an upload's body comes from and its content type: the caller's, else the
 * one for the extension, else application/octet-stream.
 */
#include "url/upload_file.h"

#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "url/loaders/local_loaders.h"
#include "url/url_api.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

UploadFile::UploadFile(WideView path_or_url, std::string_view content_type)
    : path_(StartsWithIgnoreCase(path_or_url, "file:") ? DevicePathOfFileUrl(UrlApi::GetUrl(path_or_url))
                                                       : WideString(path_or_url)) {
  if (content_type.empty())
    content_type = ViewerManager::Get().GetMimeTypeForExtension(ToUtf8(UniFileExtension(FileName()).value_or(u"")));
  SetContentType(content_type.empty() ? "application/octet-stream" : content_type);
}

// Without a separator, npos + 1 wraps to 0 and the whole path is returned.
WideView UploadFile::FileName() const { return WideView(path_).substr(path_.find_last_of(u"\\/") + 1); }

}  // namespace torvi
