/*
 * Compares the request with the tail of the current domain and answers with a view into `current`,
 * which must outlive it.
 */
#include "dom/origin/document_domain.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

bool IsDottedIpv4(WideView host) {
  return std::ranges::count(host, u'.') == 3 &&
         std::ranges::all_of(host, [](char16_t c) { return c == u'.' || IsAsciiDigit(c); });
}

}  // namespace

std::optional<WideView> RelaxedDomain(WideView current, WideView requested) {
  if (EqualsIgnoreCase(current, requested)) return current;
  if (requested.size() >= current.size() || requested.find(u'.') == requested.npos) return std::nullopt;
  const size_t start = current.size() - requested.size();
  // The length test keeps `start` at 1 or more. For "a.b.com" and "b.com" it is 2, just after a
  // dot.
  if (current[start - 1] != u'.' || !EqualsIgnoreCase(current.substr(start), requested)) return std::nullopt;
  if (IsDottedIpv4(current)) return std::nullopt;
  return current.substr(start);
}

}  // namespace torvi
