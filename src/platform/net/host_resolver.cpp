/*
 * Looks up a host name on a detached thread and signals an event when it is over. The resolver and
 * the thread share one Lookup, so either may finish first, and the last to let go frees the
 * results and closes the event. Addresses turns the results into a sorted list.
 */
#include "platform/net/host_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/kernel/thread.h"

namespace torvi::platform {

/// Shared with the thread, which may outlive the resolver.
struct HostResolver::Lookup {
  ~Lookup() {
    if (results) freeaddrinfo(results);
    if (done_event >= 0) close(done_event);
  }

  void Run() {
    // With one socket type given, an address is not repeated for every type.
    const addrinfo hints{.ai_socktype = SOCK_STREAM};
    addrinfo* found = nullptr;
    // Stored before the event is signalled, so whoever sees the handle readable also sees the
    // results. A failed lookup leaves them null and signals too.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0) results = found;
    eventfd_write(done_event, 1);
  }

  std::string host;
  std::atomic<addrinfo*> results = nullptr;
  int done_event = eventfd(0, EFD_CLOEXEC);
};

HostResolver::HostResolver(std::string_view host) : lookup_(std::make_shared<Lookup>()) {
  lookup_->host = host;
  Thread thread;
  if (IsError(thread.Start([lookup = lookup_] { lookup->Run(); })))
    eventfd_write(lookup_->done_event, 1);
  else
    thread.Detach();
}

HostResolver::~HostResolver() = default;

NetHandle HostResolver::Handle() const { return lookup_->done_event; }

std::vector<SocketAddress> HostResolver::Addresses() const {
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = lookup_->results; entry; entry = entry->ai_next) {
    SocketAddress address{.is_ipv6 = entry->ai_family == AF_INET6};
    if (address.is_ipv6)
      std::memcpy(address.bytes.data(), &reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr, sizeof(in6_addr));
    else
      std::memcpy(address.bytes.data(), &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr, sizeof(in_addr));
    addresses.push_back(address);
  }
  // false sorts before true, and the system's order holds within each family: v6a, v4a, v6b, v4b
  // becomes v4a, v4b, v6a, v6b.
  std::ranges::stable_sort(addresses, {}, &SocketAddress::is_ipv6);
  return addresses;
}

}  // namespace torvi::platform
