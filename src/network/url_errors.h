#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "prefs/language/string_id.h"

namespace torvi {

/// Why a load or a save failed. Each number is also the language-file id of its text; the secure link passes on
/// further language-file ids as they are.
enum class UrlError : uint32_t {
  None = 0,
  OperationFailed = 20000,
  UnknownScheme = 20003,
  IllegalAddress = 21002,
  ConnectionLost = 32864,
  ConnectionTimedOut = 32865,
  RedirectLoop = 32866,
  BadResponse = 32867,
  Internal = 32868,
  HostNotFound = 32869,
  BlockedPort = 32870,
  NetworkUnavailable = 32871,  // also in offline mode
  ConnectionRefused = 32872,
  ConnectFailed = 32873,
  RepeatedFailure = 32874,
  IncompleteBody = 32881,
  RedirectRefused = 32882,
  ProxyRefusedTunnel = 32883,
  SecureUnavailable = 32885,
  ProxyNotFound = 32897,
  ProxyUnavailable = 32898,
  ProxyRefused = 32899,
  ProxyConnectFailed = 32900,
  AuthorizationFailed = 32901,
  AuthenticationUnsupported = 32902,
  AccessDenied = 32903,
  FileNotFound = 32904,
  DiskFull = 32905,
  ProxyAuthorizationFailed = 32907,
  UnsupportedContent = 32917,
  NothingToShow = 33044,  // refused by the URL filter, or HTTP 204
  NoFinalResponse = 33045,
  ContentDecoding = 33046,
  ResetContent = 33049,           // HTTP 205
  FtpServiceUnavailable = 33056,  // 421
  FtpUnexpectedReply = 33057,
  FtpLoginRefused = 33058,
  FtpLoginIncorrect = 33059,  // also a file that the server keeps from this user
  FtpPasswordRequired = 33060,
  FtpNotFound = 33062,
  FtpTransferAborted = 33063,
  FtpDataConnectionFailed = 33064,
  FileLocked = 33120,
  Silent = 33366,                       // the secure link failed with nothing to explain, or the user knows already
  SecureFailureExplained = 0xA4FB287D,  // the secure link failed, and the address's error message says why
};

/// The language-file id of an error's text; 0 for an error that shows none.
StringId ErrorCodeToStringId(UrlError error);
/// The localized text of an error.
WideString ErrorText(UrlError error);

Status MapPlatformErrorToStatus(UrlError error);

}  // namespace torvi
