/*
 * Translates between URL errors, status codes and the texts shown to the user.
 */
#include "url/url_errors.h"

#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "url/url.h"

namespace torvi {

StringId ErrorCodeToStringId(UrlError error) {
  // The error values double as string ids, so a new error needs a language string of the same
  // number. Silent is the exception and gets id 0.
  return error == UrlError::Silent ? StringId{0} : static_cast<StringId>(error);
}

WideString ErrorText(UrlError error) { return GetLanguageString(ErrorCodeToStringId(error)); }

Status MapPlatformErrorToStatus(UrlError error) {
  switch (error) {
    case UrlError::None: return STATUS_OK;
    case UrlError::AccessDenied:
    // The two directions are not exact inverses: FileLocked becomes STATUS_ACCESS_DENIED, which
    // StatusToPlatformError turns into AccessDenied.
    case UrlError::FileLocked: return STATUS_ACCESS_DENIED;
    case UrlError::FileNotFound: return STATUS_NOT_FOUND;
    case UrlError::DiskFull: return STATUS_DISK_FULL;
    default: return STATUS_ERROR;
  }
}

UrlError StatusToPlatformError(Status status, const Url* url, WideView operation) {
  if (IsOk(status)) return UrlError::None;
  if (status == STATUS_DISK_FULL) return UrlError::DiskFull;
  if (status == STATUS_NOT_FOUND) return UrlError::FileNotFound;
  if (status == STATUS_ACCESS_DENIED) return UrlError::AccessDenied;
  // Without a URL the description is dropped, and the error code is returned all the same.
  if (url)
    IgnoreStatus(TrapFrame::Run([&] { url->SetErrorMessage(Format(u"%s failed (%d) : %.200s", operation, 0, "?")); }));
  return UrlError::OperationFailed;
}

}  // namespace torvi
