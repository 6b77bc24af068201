#pragma once

namespace torvi {

/// What the network is doing for a window; most states have a text for the status line.
enum class ProgressState {
  None = 0,
  LookingUpHost = 1,
  HostFound = 2,
  Connecting = 3,
  WaitingForConnection = 4,
  ConnectingToProxy = 5,
  LookingUpProxy = 6,
  SettingUpSecureConnection = 7,
  SendingRequest = 8,
  RequestQueued = 9,
  RequestFinished = 10,
  Uploading = 11,
  UploadFinished = 12,
  Receiving = 13,
  Stalled = 14,
  WaitingForCookies = 15,
  WaitingForCookieDns = 16,
  WaitingForAuthentication = 17,
  Suspended = 26,
};

}  // namespace torvi
