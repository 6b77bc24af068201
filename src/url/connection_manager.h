#pragma once

#include <optional>
#include <span>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// A network that the device can connect to.
struct ConnectionDestination {
  WideView identifier;
  WideView name;
};

/// The user's choice among the device's networks, kept in the preferences. On this device every one of them is
/// reached through the host's own connection.
class ConnectionManager {
 public:
  ConnectionManager() = delete;

  static std::span<const ConnectionDestination> Destinations();
  /// None when the stored identifier names no destination.
  static std::optional<size_t> ChosenDestination();
  /// Without an index the device chooses by itself. Releases the current connection.
  static Status SelectDestination(std::optional<size_t> index);
  /// Closes idle connections and forgets looked-up addresses, so that the next load connects afresh.
  static void Release();
};

}  // namespace torvi
