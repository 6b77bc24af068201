// How a page tells the separate window that hosts one of its embedded controls where to place and clip the control.
#pragma once

#include <cstdint>
#include <memory>

#include "display/views/plugin_window.h"

namespace torvi {

class DisplayWindow;

/// The numbers of the messages that a host window receives, registered by name once at start-up. 0 until then.
struct HostWindowMessages {
  uint32_t move_position = 0;  ///< x, y of the control on the screen
  uint32_t move_size = 0;      ///< width, height
  uint32_t move_trigger = 0;   ///< apply the position and size just sent
  uint32_t clip_offset = 0;    ///< x, y
  uint32_t clip_size = 0;      ///< width, height
  uint32_t clip_trigger = 0;   ///< apply the clip just sent
  uint32_t focus_changed = 0;  ///< the focus value, 0
  uint32_t adaptive_zoom = 0;  ///< 1 when a zoom animation starts, 0 when it ends; 0
  // Asked of the host window by the control's own element.
  uint32_t set_proxy = 0;    ///< 0, the embed or 0
  uint32_t is_valid = 0;     ///< answers 1 while the host holds a control
  uint32_t get_host = 0;     ///< answers the host, with a reference added
  uint32_t get_control = 0;  ///< answers the control's IUnknown with a reference added, or 0

  static const HostWindowMessages& Get();
  /// Registers the names of all twelve; the embedded-control host does this when the engine starts.
  static void Register();
};

/// Reports for one embedded control of a DisplayWindow: it sits in the window's list of hosted windows, and posts what
/// the window reports to the control's host window. Posts are never waited for, and without a host window, or before
/// the messages are registered, nothing is posted.
class ZupoHostWindowSink final : public PluginWindow {
 public:
  /// Null when memory is short.
  static std::unique_ptr<ZupoHostWindowSink> Create();

  /// `window` is borrowed and may be null. `node` names the control to the host, which looks its host window up by it.
  void Init(DisplayWindow* window, const void* node);
  /// The number of the platform's handle of the host window; 0 for none.
  void SetHostWindow(uintptr_t window) { host_window_ = window; }
  uintptr_t GetHostWindow() const { return host_window_; }
  const void* GetNode() const { return node_; }
  DisplayWindow* GetWindow() const { return window_; }

  // The control's own window is the host's to place.
  void Show(bool) override {}
  void SetPosition(Point) override {}
  void SetSize(Size) override {}
  void Invalidate() override {}

  /// The window's position on the screen, the size last reported, then the trigger.
  void ReportPosition() override;
  /// Keeps `size` and reports it with the window's position.
  void ReportSize(Size size);
  /// `offset`, the window's clip size, then the trigger.
  void ReportClip(Point offset);
  void ReportFocus(bool focused) override;
  void ReportAdaptiveZoom(bool running) override;

 private:
  ZupoHostWindowSink() = default;
  void Post(uint32_t message, intptr_t first, intptr_t second) const;
  Point WindowPosition() const;

  DisplayWindow* window_ = nullptr;
  uintptr_t host_window_ = 0;
  const void* node_ = nullptr;
  Size size_;
};

}  // namespace torvi
