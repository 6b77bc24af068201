#pragma once

#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;

/// The user's lists of addresses to load and not to load: the sections "include" and "exclude" of the URL filter
/// file, whose lines are patterns with "*". It judges the addresses of servers only.
class UrlFilter {
 public:
  UrlFilter();

  bool IsBlocked(const Url& url) const;

 private:
  /// Empty: everything that is not excluded.
  std::vector<WideString> included_;
  std::vector<WideString> excluded_;
  /// For an address on both lists.
  bool exclusion_wins_ = true;
};

}  // namespace torvi
