#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/net/socket.h"

namespace torvi::platform {

/// One name lookup on a thread of its own. Destroying the resolver abandons the lookup without waiting.
class HostResolver {
 public:
  explicit HostResolver(std::string_view host);
  ~HostResolver();

  /// Becomes readable when the lookup is over; negative when it could not start.
  NetHandle Handle() const;
  /// IPv4 addresses first; empty when the name does not exist or the lookup is not over.
  std::vector<SocketAddress> Addresses() const;

 private:
  struct Lookup;
  std::shared_ptr<Lookup> lookup_;
};

}  // namespace torvi::platform
