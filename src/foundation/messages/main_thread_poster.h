#pragma once

#include "foundation/messages/message_id.h"
#include "foundation/singleton.h"
#include "platform/kernel/message_window.h"

namespace torvi {

/// The way into the engine from other threads. Its window belongs to the thread that started the engine.
class MainThreadPoster : public Singleton<MainThreadPoster> {
 public:
  MainThreadPoster();
  ~MainThreadPoster();

  /// From any thread: posts to the main message handler. False when no engine is running.
  static bool Post(MessageId message, MessageParam par1 = 0, MessageParam par2 = 0);

 private:
  platform::MessageWindow window_;
};

}  // namespace torvi
