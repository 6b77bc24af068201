#pragma once

#include "foundation/messages/message_id.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class Tab;

enum class UiRequestKind { MessageBox = 0, Warning = 1, Question = 2, QuestionWithCancel = 3, Confirmation = 5 };

/// The icon that a box shows beside its text, numbered as the icon bits of a box's style are (0x10 error, 0x20
/// question, 0x30 warning, 0x40 information).
enum class MessageIcon { None = 0, Error = 1, Question = 2, Warning = 3, Information = 4 };

/// A dialog that is shown later, from the message loop, when its requester is no longer on the stack.
struct UiRequest {
  UiRequestKind kind = UiRequestKind::MessageBox;
  WideString first_text;
  WideString second_text;
  MessageIcon icon = MessageIcon::None;
  MessageParam data = 0;
  MessageId reply_message{0};  // 0: no reply
};

/// Shows the dialogs of UI requests. The embedding layer installs one in `EngineGlobals`.
class UiRequestRunner {
 public:
  virtual ~UiRequestRunner() = default;
  /// Returns the dialog's answer. `window` may be null.
  virtual int RunUiRequest(Tab* window, const UiRequest& request) = 0;
  /// Where replies for `window` go.
  virtual class MessageHandler* GetReplyHandler(Tab& window) = 0;
};

}  // namespace torvi
