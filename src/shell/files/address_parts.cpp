#include "shell/files/address_parts.h"

#include <algorithm>

namespace torvi {
namespace {

/// The path up to its last segment, the text after its last "/", ":" or "\". All of it when there is no segment.
WideView PathBeforeLastSegment(WideView path) {
  const size_t separator = path.find_last_of(u"/:\\");
  return separator == WideView::npos ? path : path.substr(0, separator + 1);
}

}  // namespace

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
  // What is left of the folders, or of the whole path, must still say something about where the page is.
  constexpr size_t kLeastFolderText = 5;
  constexpr size_t kLeastPathText = 4;
  const auto [scheme, host, path] = SplitAddress(address);
  if (limit < kLeastLimit || host.size() >= limit - 1) return std::nullopt;
  const size_t room = limit - 2 - host.size();
  if (path.size() <= room) return Concat(host, path);
  if (room <= kEllipsis.size()) return std::nullopt;
  const size_t left_out = path.size() - (room - kEllipsis.size());
  // The page's own name is kept whole while the folders before it can give up the characters.
  WideView shortened = PathBeforeLastSegment(path);
  if (shortened.size() >= path.size() || shortened.size() < left_out + kLeastFolderText) shortened = path;
  if (shortened.size() < left_out + kLeastPathText) return std::nullopt;
  const size_t kept = shortened.size() - left_out;
  const WideView rest = path.substr(shortened.size());
  return Concat(host, shortened.substr(0, (kept + 1) / 2), kEllipsis, shortened.substr(shortened.size() - kept / 2),
                rest);
}

}  // namespace torvi
