/*
 * Maps a file operation's status to a URL error, with a description set only for statuses that
 * have no error of their own.
 */
#include "url/url_file_errors.h"

#include "foundation/strings/format.h"
#include "url/url.h"

namespace torvi {

UrlError StatusToPlatformError(Status status, const Url& url, WideView operation) {
  if (IsOk(status)) return UrlError::None;
  if (status == STATUS_DISK_FULL) return UrlError::DiskFull;
  if (status == STATUS_NOT_FOUND) return UrlError::FileNotFound;
  if (status == STATUS_ACCESS_DENIED) return UrlError::AccessDenied;
  // A failure to store the description is ignored, so the caller still gets OperationFailed.
  IgnoreStatus(TrapFrame::Run([&] { url.SetErrorMessage(Format(u"%s failed (%d) : %.200s", operation, 0, "?")); }));
  return UrlError::OperationFailed;
}

}  // namespace torvi
