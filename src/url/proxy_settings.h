#pragma once

#include <optional>

#include "foundation/containers/ref.h"
#include "network/server_name.h"

namespace torvi {

class Url;

/// The HTTP proxy that the preferences name for an http, https or ftp URL; none for a direct connection.
std::optional<Endpoint> FindProxyFor(const Url& url);

}  // namespace torvi
