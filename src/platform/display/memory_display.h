#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/screen_display.h"

namespace torvi::platform {

/// A display that nobody sees: it keeps what it is shown, and its input is injected.
class MemoryDisplay : public ScreenDisplay {
 public:
  void Inject(DisplayEvent event);
  /// Runs `action` only if a window manager is using the display, and keeps it from going meanwhile.
  bool WhileConnected(const std::function<void()>& action) const;
  /// What has been presented so far.
  Surface Frame() const;
  std::u16string Title() const;

  void SetEventSink(EventSink sink) override;
  void Present(const SurfaceView& frame, const Rect& changed) override;
  void SetTitle(std::u16string_view title) override;
  void SetWaitCursor(bool) override {}
  void Minimize() override { SetMinimized(true); }
  void Raise() override { SetMinimized(false); }
  std::u16string ClipboardText() const override;
  bool HasClipboardText() const override;
  void SetClipboardText(std::u16string_view text) override;
  void SendSystemKey(VirtualKey key) override;
  /// The keys handed to the device's shell so far, oldest first.
  std::vector<VirtualKey> SystemKeys() const;

 private:
  void SetMinimized(bool minimized);

  mutable std::recursive_mutex mutex_;
  EventSink sink_;
  Surface frame_;
  std::u16string title_;
  std::optional<std::u16string> clipboard_;
  bool minimized_ = false;
  std::vector<VirtualKey> system_keys_;
};

}  // namespace torvi::platform
