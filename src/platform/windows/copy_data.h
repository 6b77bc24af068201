#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/thread.h"

namespace torvi::platform {

/// Receives texts, and the request to close, from other processes of the same user and device, through a socket
/// under the device's root. Its name is that of the window class that it stands for.
class CopyDataReceiver {
 public:
  /// The callbacks run on a thread of the receiver's own, so they usually post to the `WindowManager`. Make the
  /// receiver only while holding a lock that rules out a second one of that name.
  CopyDataReceiver(std::string_view name, std::function<void(std::u16string)> on_text,
                   std::function<void()> on_close = {});
  ~CopyDataReceiver();

  bool IsListening() const { return listener_ >= 0; }

 private:
  void Serve();

  std::function<void(std::u16string)> on_text_;
  std::function<void()> on_close_;
  std::string name_;
  int folder_;
  int listener_ = -1;
  Thread thread_;
};

/// True once the receiver of that name has taken `text`; false when there is none.
bool SendCopyData(std::string_view name, std::u16string_view text);
/// Asks the window of that class to close, as WM_CLOSE would. True once it has heard; false when there is none or
/// it takes no such request.
bool SendCloseRequest(std::string_view name);

}  // namespace torvi::platform
