#pragma once

#include <optional>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "platform/controls/list_view.h"

namespace torvi {

/// An address that the user may have begun to type.
struct Completion {
  /// The title over the address, with the site's icon.
  platform::ListItem ToListItem() const;

  WideString address;
  WideString title;
};

/// Whether `typed` begins the address, with or without its scheme and "www.".
bool AddressCompletionMatches(WideView address, WideView typed);

/// Finds completions in the history and then among the bookmarks, which it reads only once.
class CompletionSources {
 public:
  /// Each address once.
  std::vector<Completion> Query(WideView typed);

 private:
  std::optional<std::vector<Completion>> bookmarks_;
};

}  // namespace torvi
