#pragma once

#include "foundation/status.h"

namespace torvi {

class Url;

/// One web feed and its entries.
class Feed {
 public:
  /// Writes the page that shows the feed into `target`.
  Status WritePage(const Url& target);
};

}  // namespace torvi
