#pragma once

namespace torvi {

/// The panel of the pages that have been visited.
class HistoryDialog {
 public:
  static void Run();
};

}  // namespace torvi
