#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Adds or changes a bookmark, a saved page or a folder.
class BookmarkEditDialog {
 public:
  /// Offers to add this bookmark, to the root folder at first.
  static void RunForPage(WideView title, WideView address);
};

}  // namespace torvi
