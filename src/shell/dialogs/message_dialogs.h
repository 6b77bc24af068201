#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A question with OK and Cancel.
class ConfirmDialog {
 public:
  /// True for OK.
  static bool Run(WideView caption, WideView text);
};

/// A message with OK.
class MessageDialog {
 public:
  static void Run(WideView caption, WideView text);
};

/// A message with the icon of its kind.
class NoticeDialog {
 public:
  enum class Kind { Warning, Error, Question, Info };
  static void Run(WideView title, WideView message, Kind kind);
};

/// Asks whether to leave the browser.
class ExitDialog {
 public:
  enum class Answer { Exit, Stay, Minimize };
  static Answer Run();
};

}  // namespace torvi
