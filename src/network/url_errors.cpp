#include "network/url_errors.h"

#include "prefs/language/language_manager.h"

namespace torvi {

StringId ErrorCodeToStringId(UrlError error) {
  return error == UrlError::Silent ? StringId{0} : static_cast<StringId>(error);
}

WideString ErrorText(UrlError error) { return GetLanguageString(ErrorCodeToStringId(error)); }

Status MapPlatformErrorToStatus(UrlError error) {
  switch (error) {
    case UrlError::None: return STATUS_OK;
    case UrlError::AccessDenied:
    case UrlError::FileLocked: return STATUS_ACCESS_DENIED;
    case UrlError::FileNotFound: return STATUS_NOT_FOUND;
    case UrlError::DiskFull: return STATUS_DISK_FULL;
    default: return STATUS_ERROR;
  }
}

}  // namespace torvi
