#pragma once

#include "embedding/api/events.h"

namespace torvi {

struct ScriptDialogResult {
  bool accepted = false;
  bool stop_scripts = false;
  WideString text{};  ///< Of a prompt.
};

/// A page's alert, confirmation or prompt.
class ScriptDialog {
 public:
  /// The caller answers the engine. `offer_stop` adds the box that stops the page's scripts.
  static ScriptDialogResult Run(const ZupoDialog& request, bool offer_stop);
};

}  // namespace torvi
