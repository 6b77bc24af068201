#pragma once

#include "foundation/singleton.h"

namespace torvi {

/// The state that all widgets share.
class WidgetManager : public Singleton<WidgetManager> {
 public:
  /// A drop-down list or a calendar.
  bool HasOpenPopup() const;
  void ClosePopup();
};

}  // namespace torvi
