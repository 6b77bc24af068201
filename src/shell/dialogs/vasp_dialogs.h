// The password manager's dialogs. The caller of each prompt answers the engine.
#pragma once

#include <optional>
#include <vector>

#include "embedding/api/credentials.h"

namespace torvi {

/// The stored logins, by site.
class VaspListDialog {
 public:
  static void Run();
};

/// A row of the list: the login's address, cut to what a line of `capacity` characters leaves beside the user name
/// (a secure one to its start, another to the path after its host, `host_length` long), then the user name, cut too.
WideString VaspLoginLine(WideView address, WideView user_name, size_t host_length, int capacity);

/// Asks whether to store a login that has been submitted.
class VaspSavePromptDialog {
 public:
  static ZupoVaspChoice Run();
};

/// Asks which of several logins to fill in, and lets the user delete some.
class VaspUserChoiceDialog {
 public:
  /// The index among those that are left.
  static std::optional<int> Run(const std::vector<WideString>& user_names);
};

}  // namespace torvi
