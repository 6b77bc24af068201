#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/display/memory_display.h"
#include "platform/windows/window_manager.h"

namespace torvi {

/// Plays the user of a program that runs on a thread of its own, dialogs and all. Each action returns once the program
/// has dealt with it. A text that is not on the screen is waited for, and fails the test if it does not come.
class DeviceRobot {
 public:
  /// `program` makes a `WindowManager` on the display and runs it.
  explicit DeviceRobot(std::function<void(platform::ScreenDisplay&)> program);
  ~DeviceRobot() { Stop(); }

  /// Tells the program to quit, and waits until it has.
  void Stop();
  bool HasEnded() const { return ended_; }
  platform::MemoryDisplay& Display() { return display_; }

  /// Runs `task` on the program's thread and waits for its end, or until it has opened a dialog or menu.
  void Do(std::function<void()> task);
  /// Asks `condition` on the program's thread until it holds; false when it has not after some seconds.
  bool WaitUntil(const std::function<bool()>& condition);

  /// Where exactly this text, or a window of that name, is now.
  std::optional<Rect> Find(std::u16string_view text);
  bool WaitForText(std::u16string_view text);
  /// In UTF-8, one to a line.
  std::string ScreenText();

  void Send(platform::DisplayEvent event);
  void Tap(Point point);
  void Tap(std::u16string_view text) { Tap(Locate(text)); }
  void Hold(Point point) { Send({platform::DisplayEvent::Type::Hold, point}); }
  void Hold(std::u16string_view text) { Hold(Locate(text)); }
  void Drag(Point from, Point to);
  void Press(platform::VirtualKey key, platform::KeyModifiers modifiers = {});
  void Type(std::u16string_view text);
  void Rotate() { Press(platform::VirtualKey::F12); }

  platform::Surface Screenshot();
  /// Writes NAME.ppm into the folder that `TORVI_SCREENSHOTS` names, if it names one.
  void SaveScreenshot(std::string_view name);

 private:
  void Finish(const std::function<void()>& task);
  Point Locate(std::u16string_view text);

  /// Tells the robot when the program takes up the display.
  class WatchedDisplay final : public platform::MemoryDisplay {
   public:
    void SetEventSink(EventSink sink) override;
    /// Returns once the program uses the display, or has ended.
    void WaitUntilConnectedOrEnded();
    void MarkEnded();

   private:
    std::mutex watch_mutex_;
    std::condition_variable changed_;
    bool connected_ = false;
    bool ended_ = false;
  };

  WatchedDisplay display_;
  std::atomic<bool> ended_ = false;
  std::thread thread_;
};

}  // namespace torvi
