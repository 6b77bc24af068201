#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;

/// One web feed and its entries.
class Feed {
 public:
  WideString GetAddress() const;
  WideString GetTitle() const;
  bool IsSubscribed() const;
  void Subscribe();
  void Unsubscribe();

  /// Writes the page that shows the feed into `target`.
  Status WritePage(const Url& target);
};

}  // namespace torvi
