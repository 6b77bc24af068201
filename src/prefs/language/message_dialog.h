#pragma once

#include "foundation/messages/ui_request.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "prefs/language/string_id.h"

namespace torvi {

class DocumentTab;

enum class DialogKind { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class DialogAnswer { Ok = 1, Cancel = 2, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

/// A question for the user. The text for `message_id` follows `message` after an empty line.
struct MessageDialogRequest {
  DialogKind kind = DialogKind::Ok;
  StringId title_id{};  ///< Used when `title` is empty.
  StringId message_id{};
  WideString title{};
  WideString message{};
  MessageIcon icon = MessageIcon::None;
};

/// Puts message dialogs on the screen. The embedding layer supplies the one instance.
class MessageDialogPresenter : public Singleton<MessageDialogPresenter> {
 public:
  static constexpr int kOneButton = 1;
  static constexpr int kTwoButtons = 3;
  static constexpr int kRetryWording = 0x20;
  static constexpr int kYesNoWording = 0x80;

  struct Request {
    StringId message_id;
    NarrowString title;  ///< UTF-8, like the message.
    NarrowString message;
    int button_style;
    MessageIcon icon = MessageIcon::None;
  };

  virtual ~MessageDialogPresenter() = default;
  /// Returns whether the user chose the positive button.
  virtual bool Present(DocumentTab* window, const Request& request) = 0;
};

/// Asks and waits. With nobody to ask, the answer is the negative one.
DialogAnswer ShowMessageDialog(DocumentTab* window, const MessageDialogRequest& dialog);

}  // namespace torvi
