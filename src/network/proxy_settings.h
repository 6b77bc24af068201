#pragma once

#include <cstdint>
#include <optional>

#include "foundation/containers/ref.h"
#include "url/server_name.h"

namespace torvi {

class Url;

/// A server and one of its ports.
struct Endpoint {
  bool operator==(const Endpoint&) const = default;

  Ref<ServerName> server;
  uint16_t port = 0;
};

/// The HTTP proxy that the preferences name for an http, https or ftp URL; none for a direct connection.
std::optional<Endpoint> FindProxyFor(const Url& url);

}  // namespace torvi
