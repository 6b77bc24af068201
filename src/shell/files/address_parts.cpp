#include "shell/files/address_parts.h"

#include <algorithm>

namespace torvi {

AddressParts SplitAddress(WideView address) {
  constexpr size_t kLongestScheme = 6;
  constexpr WideView kSeparator = u"://";
  WideView scheme = u"http";
  if (const size_t end = address.find(kSeparator); end <= kLongestScheme) {
    scheme = address.substr(0, end);
    address.remove_prefix(end + kSeparator.size());
  }
  const size_t slash = std::min(address.find(u'/'), address.size());
  return {scheme, address.substr(0, slash), address.substr(slash)};
}

std::optional<WideString> ShortenAddress(WideView address, size_t limit) {
  constexpr size_t kLeastLimit = 10;
  constexpr WideView kEllipsis = u"...";
  const auto [scheme, host, path] = SplitAddress(address);
  if (limit < kLeastLimit || host.size() >= limit - 1) return std::nullopt;
  const size_t room = limit - 2 - host.size();
  if (path.size() <= room) return Concat(host, path);
  if (room <= kEllipsis.size()) return std::nullopt;
  const size_t kept = room - kEllipsis.size();
  return Concat(host, path.substr(0, (kept + 1) / 2), kEllipsis, path.substr(path.size() - kept / 2));
}

}  // namespace torvi
