// Links that the device's other programs follow: calls, messages, contacts and streams.
#pragma once

#include <optional>

#include "shell/device/message_composer.h"

namespace torvi {

struct DeviceLink {
  enum class Action { Call, VideoCall, AddContact, Compose, Stream, UnknownFunction };

  Action action = Action::Call;
  WideString target{};  ///< The number, which holds nothing but what can be dialled; or the whole link.
  WideString contact_name{};
  MessageComposer message{};
};

/// None for a link of another kind, and for one without a valid number.
std::optional<DeviceLink> ParseDeviceLink(WideView address);
/// Asks the user where money or the contacts are at stake.
void HandleDeviceLink(const DeviceLink& link);
/// Hands the address, as one argument, to the program that is mapped to its scheme ("mailto:").
void OpenWithShell(WideView address);

}  // namespace torvi
