/*
 * Stands in for a screen by keeping the last picture, title, clipboard and system keys in memory,
 * and passes injected events to the sink. The methods here share one mutex, and the sink is called
 * with it held, so once `SetEventSink` returns no other thread is still in the old sink. The mutex
 * is recursive, so a sink may call back into the display on the same thread.
 */
#include "platform/display/memory_display.h"

#include <utility>

#include "platform/gdi/device_context.h"

namespace torvi::platform {

void MemoryDisplay::Inject(DisplayEvent event) {
  const std::lock_guard lock(mutex_);
  if (sink_) sink_(std::move(event));
}

bool MemoryDisplay::WhileConnected(const std::function<void()>& action) const {
  const std::lock_guard lock(mutex_);
  // Runs under the lock, so an action must not wait for another thread that needs this display.
  if (sink_) action();
  return sink_ != nullptr;
}

Surface MemoryDisplay::Frame() const {
  const std::lock_guard lock(mutex_);
  return frame_;
}

std::u16string MemoryDisplay::Title() const {
  const std::lock_guard lock(mutex_);
  return title_;
}

void MemoryDisplay::SetEventSink(EventSink sink) {
  const std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void MemoryDisplay::Present(const SurfaceView& frame, const Rect& changed) {
  const std::lock_guard lock(mutex_);
  if (frame.size != frame_.GetSize()) frame_ = Surface(frame.size);
  DeviceContext(frame_.View()).Blit(frame, changed, changed);
}

void MemoryDisplay::SetTitle(std::u16string_view title) {
  const std::lock_guard lock(mutex_);
  title_ = title;
}

std::u16string MemoryDisplay::ClipboardText() const {
  const std::lock_guard lock(mutex_);
  return clipboard_.value_or(u"");
}

bool MemoryDisplay::HasClipboardText() const {
  const std::lock_guard lock(mutex_);
  return clipboard_.has_value();
}

void MemoryDisplay::SetClipboardText(std::u16string_view text) {
  const std::lock_guard lock(mutex_);
  clipboard_ = text;
}

void MemoryDisplay::SendSystemKey(VirtualKey key) {
  const std::lock_guard lock(mutex_);
  system_keys_.push_back(key);
}

std::vector<VirtualKey> MemoryDisplay::SystemKeys() const {
  const std::lock_guard lock(mutex_);
  return system_keys_;
}

void MemoryDisplay::SetMinimized(bool minimized) {
  const std::lock_guard lock(mutex_);
  // The old state is compared, so a repeated call sends no second event.
  if (std::exchange(minimized_, minimized) != minimized)
    Inject({minimized ? DisplayEvent::Type::Background : DisplayEvent::Type::Foreground});
}

}  // namespace torvi::platform
