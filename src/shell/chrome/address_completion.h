#pragma once

#include <optional>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "platform/controls/list_view.h"

namespace torvi {

/// An address that the user may have begun to type.
struct Completion {
  /// The list under the address field has room for an address of 30 characters; the Go-to dialog for 60.
  static constexpr size_t kDropdownAddressLength = 30;
  static constexpr size_t kDialogAddressLength = 60;

  /// The title over the address, with the site's icon. A longer address loses the middle of its path, or, where
  /// that cannot make it short enough, is cut after one character more.
  platform::ListItem ToListItem(size_t address_length) const;

  WideString address;
  WideString title;
};

/// Whether `typed` occurs in the address, matching case, at its start or right after the start of "http://",
/// "http://www.", their secure forms or "www.": what the Go-to dialog keeps of a list that an earlier text brought. A
/// local file filed as "file://localhost/..." also matches as "file:///...".
bool AddressCompletionMatches(WideView address, WideView typed);

/// Finds completions in the history and then among the bookmarks, which it reads only once.
class CompletionSources {
 public:
  /// The history's matches, then every bookmark whose title or address begins the typed text or begins with it.
  std::vector<Completion> Query(WideView typed);

 private:
  std::optional<std::vector<Completion>> bookmarks_;
};

}  // namespace torvi
