#pragma once

#include "embedding/api/events.h"

namespace torvi {

/// The downloads of this run, and the window that shows them. The main window owns it.
class TransferList {
 public:
  TransferList();
  ~TransferList();

  /// A download request or a transfer's update.
  void HandleEvent(const ZupoEvent& event);
  void ShowWindow();
};

}  // namespace torvi
