#include "foundation/messages/main_thread_poster.h"

#include <atomic>

#include "foundation/messages/message_handler.h"

namespace torvi {
namespace {

std::atomic<platform::WindowHandle> poster_window = platform::WindowHandle::None;

intptr_t ForwardToEngine(const platform::WindowMessage& message) {
  if (message.id >= platform::WM_USER)
    PostDelayedMessage(MainMessageHandler(), MessageId(message.id - platform::WM_USER), message.wparam, message.lparam);
  return 0;
}

}  // namespace

MainThreadPoster::MainThreadPoster() : window_("VYMAINTHREAD", ForwardToEngine) { poster_window = window_.Handle(); }

MainThreadPoster::~MainThreadPoster() { poster_window = platform::WindowHandle::None; }

bool MainThreadPoster::Post(MessageId message, MessageParam par1, MessageParam par2) {
  return platform::PostWindowMessage(poster_window, {platform::WM_USER + static_cast<uint32_t>(message), par1, par2});
}

}  // namespace torvi
