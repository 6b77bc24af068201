#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/screen_display.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/event.h"
#include "platform/windows/top_level_window.h"

namespace torvi::platform {

class InputPanelWindow;
class InputRouter;
class NotificationBubble;
class TitleBar;
struct Notification;

/// A text on the screen, or the name of a window there.
struct ScreenText {
  std::u16string text;
  Rect area;
};

/// The device's screen: it stacks the top-level windows, paints them into the frame buffer, hands them input and runs
/// the loop of the thread that made it. There is one at a time, which outlives all windows.
class WindowManager {
 public:
  /// `screen` is the size when upright.
  WindowManager(ScreenDisplay& display, Size screen);
  ~WindowManager();
  static WindowManager& Get() { return *TryGet(); }
  static WindowManager* TryGet();

  /// Handles input, tasks, timers, painting and the thread's message windows until `Quit`, and sleeps in between. It
  /// paints no more often than a screen shows frames, so that changes which come close together are painted together.
  int Run();
  /// The same until `is_done`; false when the program was told to quit first.
  bool RunUntil(const std::function<bool()>& is_done);
  /// Does all that can be done without waiting.
  void RunUntilIdle();
  /// Ends every modal loop and then `Run`.
  void Quit(int exit_code);
  /// From any thread: runs `task` from the loop, in order with input and other tasks.
  void Post(std::function<void()> task);
  /// From any thread.
  void PostInput(DisplayEvent event);

  Size ScreenSize() const { return frame_buffer_.GetSize(); }
  /// The screen without the title bar and the input panel.
  Rect WorkArea() const;
  bool IsRotated() const { return rotated_; }
  void SetRotated(bool rotated);
  void Invalidate(const Rect& area);
  /// Lays out and paints now what is waiting for it.
  void Update();
  /// Shows the whole frame again as it was last painted, for a display that lost its picture.
  void PresentAgain();
  /// Up to date.
  const Surface& Screenshot();
  /// What can be read on the active window and the overlays.
  std::vector<ScreenText> ListScreenText();

  /// The visible ones, from back to front.
  const std::vector<TopLevelWindow*>& TopLevelWindows() const { return stack_; }
  TopLevelWindow* ActiveWindow() const;
  Window* FocusedWindow() const;
  KeyModifiers Modifiers() const;
  /// Whether a key was used since the pen last was; only then do controls show that they have the focus.
  bool IsKeypadInUse() const;
  /// Whether the pen is down on a window, between its press and its release.
  bool IsPenDown() const;

  enum class InputMode { Text, Number };
  /// The on-screen keyboard. It goes by itself when another window becomes active.
  void ShowInputPanel(InputMode mode = InputMode::Text);
  void HideInputPanel();
  bool IsInputPanelShown() const;
  /// Empty while it is hidden.
  Rect InputPanelRect() const;

  /// Takes the place of a bubble that is still showing. Gives what names this one to HideNotification.
  int ShowNotification(Notification notification);
  /// Takes the bubble away while it still shows that notification, and leaves any later one alone.
  void HideNotification(int shown);
  /// The next page of a notification too long for the bubble, while it still shows; false when there is none.
  bool TurnNotificationPage(int shown);

  // Safe on any thread.
  std::u16string ClipboardText() const { return display_.ClipboardText(); }
  bool HasClipboardText() const { return display_.HasClipboardText(); }
  void SetClipboardText(std::u16string_view text) { display_.SetClipboardText(text); }
  void Minimize() { display_.Minimize(); }
  void SendSystemKey(VirtualKey key) { display_.SendSystemKey(key); }
  void BringToForeground() { display_.Raise(); }
  void SetWaitCursor(bool waiting) { display_.SetWaitCursor(waiting); }

 private:
  friend class InputPanelWindow;
  friend class InputRouter;
  friend class TopLevelWindow;
  friend class Window;

  bool Loop(const std::function<bool()>& is_done, bool paced);
  bool RunOneStep(bool paced = false);
  /// `Update`; when `paced`, what waits to be painted waits until a frame's time has passed since the last was.
  void Update(bool paced);
  /// How long a paced loop waits before it paints: none while nothing waits to be painted.
  std::optional<int> TimeUntilPaint() const;
  bool RunNextTask();
  void RouteInput(const DisplayEvent& event);
  void LayOut();
  static Window* FocusOf(TopLevelWindow* top);
  void WithdrawFocus(TopLevelWindow& top, const Window& from);
  void Restack(TopLevelWindow& window, bool shown);
  void MoveFocus(TopLevelWindow& top, Window* window);
  void AnnounceFocus();
  void AnnounceForeground(bool in_front);
  void RequestClose();
  void UpdateTitle();
  void ArrangeScreen();
  TopLevelWindow* FrontPage() const;
  std::vector<WindowRef> CopyStack() const;

  ScreenDisplay& display_;
  Surface frame_buffer_;
  Rect dirty_;
  bool rotated_ = false;
  std::optional<int> exit_code_;
  int64_t last_frame_ms_ = 0;
  int64_t last_painted_ms_ = 0;
  bool timer_fired_last_ = false;

  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  Event wake_;

  std::vector<TopLevelWindow*> stack_;
  WindowRef announced_focus_;
  std::unique_ptr<InputRouter> router_;
  std::unique_ptr<TitleBar> title_bar_;
  std::unique_ptr<InputPanelWindow> input_panel_;
  std::unique_ptr<NotificationBubble> bubble_;
};

}  // namespace torvi::platform
