#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/surface.h"
#include "platform/geometry.h"
#include "platform/windows/input_events.h"

namespace torvi::platform {

/// Something that the user did to the device.
struct DisplayEvent {
  enum class Type {
    PointerDown,
    PointerMove,
    PointerUp,
    Hold,
    Wheel,
    KeyDown,
    KeyUp,
    Text,
    Composition,
    Foreground,
    Background,
    /// The display lost its picture: the whole frame, as it stands, is to be presented again.
    Exposed,
    Close,
  };

  Type type;
  Point point;  ///< On the screen.
  int wheel_steps = 0;
  KeyEvent key;
  std::u16string text;
};

/// Where the frame buffer is shown and input comes from. Safe on any thread.
class ScreenDisplay {
 public:
  using EventSink = std::function<void(DisplayEvent)>;

  virtual ~ScreenDisplay() = default;

  /// `sink` may be called on any thread, and not after it has been replaced.
  virtual void SetEventSink(EventSink sink) = 0;
  /// Shows the part of `frame` that has changed. The display takes on the size of the frame.
  virtual void Present(const SurfaceView& frame, const Rect& changed) = 0;
  virtual void SetTitle(std::u16string_view title) = 0;
  virtual void SetWaitCursor(bool waiting) = 0;
  virtual void Minimize() = 0;
  virtual void Raise() = 0;
  virtual std::u16string ClipboardText() const = 0;
  /// Whether the clipboard holds text, which may be empty: an empty text that was copied is there to be pasted.
  virtual bool HasClipboardText() const = 0;
  virtual void SetClipboardText(std::u16string_view text) = 0;
  /// Hands a key to the device's own shell, which answers the phone and system keys; no window sees it again. A
  /// display without such a shell lets the key go.
  virtual void SendSystemKey(VirtualKey) {}
};

/// The size that `TORVI_SCREEN` names, such as "240x320"; otherwise 480x800.
Size ConfiguredScreenSize();
/// The logical pixels per inch that the screen reports: the number after "@" in `TORVI_SCREEN`, as in "240x320@192";
/// otherwise 96.
int ConfiguredPixelsPerInch();

/// A window on the host's desktop; null, with the reason in `error`, when there is no desktop. It is in the
/// library `desktop_display`.
std::unique_ptr<ScreenDisplay> OpenDesktopDisplay(Size size, std::string& error);

}  // namespace torvi::platform
