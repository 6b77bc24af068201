#include "foundation/messages/main_thread_poster.h"

#include <atomic>

#include "foundation/messages/message_handler.h"

namespace torvi {
namespace {

std::atomic<platform::WindowHandle> poster_window = platform::WindowHandle::None;

intptr_t ForwardToEngine(const platform::WindowMessage& message) {
  if (message.id >= platform::WM_USER)
    PostReservedMessage(MainMessageHandler(), MessageId(message.id - platform::WM_USER), message.wparam,
                        message.lparam);
  return 0;
}

/// The other threads post their results and wake-ups here, each waiting for the engine before it posts again, so
/// room for a few is kept for when memory has run out, here and in the engine's queue.
constexpr size_t kReservedPosts = 8;

}  // namespace

MainThreadPoster::MainThreadPoster() : window_("VYMAINTHREAD", ForwardToEngine, kReservedPosts) {
  poster_window = window_.Handle();
}

MainThreadPoster::~MainThreadPoster() { poster_window = platform::WindowHandle::None; }

bool MainThreadPoster::Post(MessageId message, MessageParam par1, MessageParam par2) {
  return platform::PostWindowMessage(poster_window, {platform::WM_USER + static_cast<uint32_t>(message), par1, par2});
}

}  // namespace torvi
