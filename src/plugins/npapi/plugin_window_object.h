// The plug-in's window on this device: its drawing surface, its timers and the events that it is sent.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "foundation/messages/timer.h"
#include "images/pixel_format.h"
#include "platform/geometry.h"
#include "plugins/npapi/npapi_types.h"
#include "prefs/input/input_context.h"
#include "prefs/input/keys.h"

namespace torvi {

class Bitmap;
class PaintDevice;
class PluginInstance;

/// Pointer actions as the window object is given them.
enum class PluginPointerAction { Press = 8, Release = 9, Move = 11, Wheel = 15, DoublePress = 29 };

/// Also the plug-in's keyboard context: keys reach the plug-in once it said that it takes them and is active, unless
/// the key bindings of the context "Zupo Plugins" give them to the browser.
class PluginWindowObject final : public NpWindowInterface, public InputContext, private TimerListener {
 public:
  explicit PluginWindowObject(PluginInstance& instance);
  ~PluginWindowObject() override;

  int32_t WantsKeys() override;
  void RequestFocus(int32_t reason) override;
  NpSurfaceInfo GetSurfaceInfo() override;
  int32_t CreateSurface(int32_t pixel_format) override;
  void FreeSurface() override;
  void* GetSurfaceBits() override;
  int32_t ScheduleTimer(int32_t milliseconds) override;
  int32_t CancelTimer(int32_t id) override;
  void NotifyUi(int32_t) override {}
  /// The user interface's clipboard, as the page's own text fields use it.
  int32_t ClipboardHasText() override;
  void SetClipboardText(const char16_t* text) override;
  /// At most `size` - 1 characters and a terminating zero; the empty text when the clipboard holds none.
  void GetClipboardText(char16_t* buffer, int32_t size) override;

  /// The window's size, in document units.
  void ResizeSurface(Size size);
  Size GetSize() const { return size_; }
  /// Within a paint pass of the device, sends a paint event for the part of the window that the pass repaints, and
  /// puts what the plug-in drew at `destination` of the device.
  void Paint(PaintDevice& device, const Rect& destination);
  /// `point` is relative to the window. False when the action is not the plug-in's.
  bool OnPointer(PluginPointerAction action, Point point, int button, int extra);

  WideView GetInputContextName() const override { return u"Zupo Plugins"; }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;

 private:
  struct PendingTimer {
    double due_ms;
    int32_t id;
  };

  struct HeldKey {
    Key key = Key::None;
    int32_t count = 0;
  };
  static constexpr size_t kHeldKeySlots = 11;

  void OnTimeOut(Timer* timer) override;
  bool IsBrowserKey(Key key, KeyModifiers modifiers);
  int32_t CountRepeat(Key key, bool up);
  void SetActive(bool active);
  void StartFirstTimer();
  int16_t Send(int32_t type, std::initializer_list<int32_t> words, void* pixels = nullptr);

  PluginInstance& instance_;
  Timer timer_{this};
  std::list<PendingTimer> timers_;
  int32_t next_timer_id_ = 0;
  std::unique_ptr<Bitmap> surface_;
  struct ScreenLayout {
    PixelFormat format;
    int stride;
  };
  std::optional<ScreenLayout> screen_;
  Size size_;
  bool keys_asked_ = false;
  bool keys_answer_ = false;
  bool active_ = false;
  HeldKey held_keys_[kHeldKeySlots];
};

}  // namespace torvi
