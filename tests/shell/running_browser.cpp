/*
 * Runs the whole program inside the test process, under a robot that acts as its user.
 * StartBrowser hands the robot a function that calls AppWinMain with the robot's own display, and
 * RunningBrowser keeps the command line and screen size so that Restart can repeat them.
 */
#include "running_browser.h"

#include <cstdlib>

#include "shell/app/app_object.h"

namespace torvi {
namespace {

/// Lends the robot's display to the program, which wants one of its own.
class LentDisplay final : public platform::ScreenDisplay {
 public:
  explicit LentDisplay(platform::ScreenDisplay& display) : display_(display) {}

  void SetEventSink(EventSink sink) override { display_.SetEventSink(std::move(sink)); }
  void Present(const platform::SurfaceView& frame, const Rect& changed) override { display_.Present(frame, changed); }
  void SetTitle(std::u16string_view title) override { display_.SetTitle(title); }
  void SetWaitCursor(bool waiting) override { display_.SetWaitCursor(waiting); }
  void Minimize() override { display_.Minimize(); }
  void Raise() override { display_.Raise(); }
  std::u16string ClipboardText() const override { return display_.ClipboardText(); }
  bool HasClipboardText() const override { return display_.HasClipboardText(); }
  void SetClipboardText(std::u16string_view text) override { display_.SetClipboardText(text); }
  void SendSystemKey(platform::VirtualKey key) override { display_.SendSystemKey(key); }

 private:
  // Not owned: the program may destroy its LentDisplay while the robot's display lives on.
  platform::ScreenDisplay& display_;
};

}  // namespace

std::unique_ptr<DeviceRobot> StartBrowser(const std::string& command_line, Size screen) {
  const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  // Set before the robot exists, as the program may run from then on. The last argument replaces
  // the value of an earlier start.
  setenv("TORVI_SCREEN", size.c_str(), 1);
  return std::make_unique<DeviceRobot>([command_line](platform::ScreenDisplay& display) {
    const int exit_code =
        AppWinMain(FromUtf8(command_line), [&](Size, std::string&) { return std::make_unique<LentDisplay>(display); });
    EXPECT_EQ(exit_code, 0);
  });
}

// Call Quit before starting again: the assignment makes the new robot before it destroys the old
// one.
void RunningBrowser::Start(const std::string& command_line, Size screen) {
  command_line_ = command_line;
  screen_ = screen;
  robot_ = StartBrowser(command_line, screen);
  ASSERT_FALSE(robot_->HasEnded()) << "the browser did not start";
}

// Does nothing when no browser runs, so the destructor can call it after a test has quit.
void RunningBrowser::Quit() {
  if (robot_) robot_->Stop();
  robot_.reset();
}

}  // namespace torvi
