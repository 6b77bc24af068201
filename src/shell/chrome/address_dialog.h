#pragma once

namespace torvi {

/// Asks for an address, with bookmarks and completions to pick from, and opens it.
class AddressDialog {
 public:
  /// With `keep_text` it starts from what was typed into it last.
  static void Run(bool keep_text);
};

}  // namespace torvi
