#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/thread.h"

namespace torvi::platform {

/// Receives texts from other processes of the same user and device, through a socket under the device's root.
class CopyDataReceiver {
 public:
  /// `on_text` runs on a thread of the receiver's own, so it usually posts to the `WindowManager`. Make the receiver
  /// only while holding a lock that rules out a second one of that name.
  CopyDataReceiver(std::string_view name, std::function<void(std::u16string)> on_text);
  ~CopyDataReceiver();

  bool IsListening() const { return listener_ >= 0; }

 private:
  void Serve();

  std::function<void(std::u16string)> on_text_;
  std::string name_;
  int folder_;
  int listener_ = -1;
  Thread thread_;
};

/// True once the receiver of that name has taken `text`; false when there is none.
bool SendCopyData(std::string_view name, std::u16string_view text);

}  // namespace torvi::platform
