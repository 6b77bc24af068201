/*
 * Drives windows, dialogs, timers and screen updates through a display held in memory and a clock
 * that moves only when told, and checks copied data and the screen's setting besides. Most window
 * tests inject an event or skip time, let the manager run until it is idle, and then compare a
 * window's log or the frame's pixels. The frame-rate test runs the real main loop instead, with a
 * second thread that posts its work to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/controls/dialog.h"
#include "platform/controls/edit.h"
#include "platform/display/memory_display.h"
#include "platform/display/screen_display.h"
#include "platform/windows/copy_data.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "support/fake_clock.h"
#include "support/real_time_wait.h"
#include "support/temporary_device.h"

namespace torvi::platform {
namespace {

using Event = DisplayEvent::Type;

/// Writes down what happens to it.
class Recorder : public Window {
 public:
  std::string log;
  Color color;

 protected:
  void OnPaint(const DeviceContext& context) override { context.Fill(ClientRect(), color); }
  // Points arrive in the window's own coordinates and may lie outside it while the pen is
  // captured.
  void OnPointerDown(Point point) override { log += "down" + std::to_string(point.x) + " "; }
  void OnPointerUp(Point point) override { log += "up" + std::to_string(point.x) + " "; }
  void OnPointerCancel() override { log += "cancel "; }
  bool OnHold(Point) override { return Note("hold "); }
  bool OnKeyUp(const KeyEvent&) override { return Note("key "); }
  void OnFocusChanged(bool gained, Window*) override { log += gained ? "focus " : "blur "; }

 private:
  bool Note(const char* what) {
    log += what;
    return true;
  }
};

// A full-screen page with two overlapping children: `back_` covers 10 to 110 on both axes and
// `front_` 50 to 150, so (60, 60) lies in both and (20, 20) only in `back_`.
class Windows : public testing::Test {
 protected:
  Windows() {
    page_.SetFullScreen(true);
    back_.SetBounds({10, 10, 100, 100});
    front_.SetBounds({50, 50, 100, 100});
    page_.Show();
  }

  // Returns once the event and all that it set off have been handled, so a test can check the
  // result on its next line.
  void Send(DisplayEvent event) {
    display_.Inject(std::move(event));
    manager_.RunUntilIdle();
  }
  // Moves the clock in one jump and then runs what has become due; no real time passes.
  void Wait(int milliseconds) {
    clock_.Skip(milliseconds);
    manager_.RunUntilIdle();
  }

  // The order matters: members go in reverse, so the page goes before the manager, and the manager
  // before the display that it refers to.
  FakeClock clock_;
  MemoryDisplay display_;
  WindowManager manager_{display_, {240, 320}};
  TopLevelWindow page_;
  Recorder& back_ = page_.MakeChild<Recorder>();
  Recorder& front_ = page_.MakeChild<Recorder>();
};

TEST_F(Windows, StackingDecidesPaintAndInputAndThePenIsCaptured) {
  back_.color = Color::Rgb(0xFF0000);
  front_.color = Color::Rgb(0x0000FF);
  Send({Event::PointerDown, {60, 60}});
  // The release lies outside `front_`, yet goes to it because it took the press: 20 - 50 = -30.
  Send({Event::PointerUp, {20, 20}});
  EXPECT_EQ(front_.log, "down10 up-30 ");
  EXPECT_EQ(display_.Frame().PixelAt({60, 60}), front_.color.To565());

  back_.BringToFront();
  Send({Event::PointerDown, {60, 60}});
  EXPECT_EQ(back_.log, "down50 ");
  EXPECT_EQ(display_.Frame().PixelAt({60, 60}), back_.color.To565());
}

TEST_F(Windows, ARestingPenHoldsAndAMovingOneDoesNot) {
  Send({Event::PointerDown, {20, 20}});
  Wait(1000);
  Send({Event::PointerUp, {20, 20}});
  // A hold uses up the press, so its release is no "up" and the log ends in a cancel. The exchange
  // also empties the log for the second half.
  EXPECT_EQ(std::exchange(back_.log, ""), "down10 hold cancel ");

  Send({Event::PointerDown, {20, 20}});
  // Moving 20 pixels gives up the hold, so the same wait brings nothing and the release counts: 40
  // - 10 = 30.
  Send({Event::PointerMove, {40, 20}});
  Wait(1000);
  Send({Event::PointerUp, {40, 20}});
  EXPECT_EQ(back_.log, "down10 up30 ");
}

TEST_F(Windows, ADialogTakesThePenAndTheKeysAndGivesThemBack) {
  back_.SetFocus();
  Send({Event::PointerDown, {20, 20}});
  Dialog dialog(Dialog::Style::Card, u"Title");
  dialog.Open();
  Send({Event::PointerDown, {20, 20}});
  // Key events name their fields because the second one in order is the pen's point.
  Send({.type = Event::KeyDown, .key = {VirtualKey::Escape}});
  Send({.type = Event::KeyUp, .key = {VirtualKey::Escape}});
  EXPECT_FALSE(dialog.IsOpen());
  // Opening the dialog cancels the press under way and takes the focus; closing it gives the focus
  // back. The second press and the keys leave no trace here, as the dialog had them.
  EXPECT_EQ(back_.log, "focus down10 cancel blur focus ");
}

TEST_F(Windows, AWindowMayBeDestroyedByItsOwnClick) {
  auto button = std::make_unique<Button>(u"Go");
  // The handler destroys the button, and this function object with it, while the click is still
  // being handled. The button must not be touched by its own code after that.
  button->on_click = [&] { button.reset(); };
  page_.AddChild(*button);
  button->SetBounds({0, 0, 50, 50});
  button->SetFocus();
  Send({.type = Event::KeyDown, .key = {VirtualKey::Return}});
  EXPECT_FALSE(button);
  EXPECT_TRUE(page_.HasFocus());
}

TEST_F(Windows, QuittingEndsModalLoops) {
  // The message box runs a loop of its own inside this task. The next task is run by that loop,
  // and its Quit must end both: the box returns false and Run returns 7.
  manager_.Post([] { EXPECT_FALSE(ShowMessageBox(u"Title", u"Text")); });
  manager_.Post([&] { manager_.Quit(7); });
  EXPECT_EQ(manager_.Run(), 7);
}

TEST_F(Windows, PagesFollowTheWorkArea) {
  EXPECT_EQ(page_.Bounds(), (Rect{0, 0, 240, 320}));
  page_.SetFullScreen(false);
  manager_.ShowInputPanel();
  // F12 turns the screen, so the page must fit the new width and lie between the title bar and the
  // input panel.
  Send({.type = Event::KeyDown, .key = {VirtualKey::F12}});
  EXPECT_EQ(display_.Frame().GetSize(), (Size{320, 240}));
  EXPECT_EQ(page_.Bounds(), Rect::FromEdges(0, theme::TitleBarHeight(), 320, manager_.InputPanelRect().y));
}

TEST_F(Windows, TimersFireInOrderAndTellWhatWasLeft) {
  std::string fired;
  WindowTimer once([&] { fired += 'o'; });
  WindowTimer repeating([&] { fired += 'r'; });
  once.Start(1000);
  Wait(300);
  EXPECT_EQ(once.Stop(), 700);
  EXPECT_EQ(once.Stop(), 0);
  once.Start(20);
  repeating.StartRepeating(10);
  // The jump to 25 passes both due times: `repeating`, due at 10, fires before `once`, due at 20.
  // The repeat missed at 20 is not made up for, so the next wait adds just one "r".
  Wait(25);
  Wait(10);
  EXPECT_EQ(fired, "ror");
}

TEST_F(Windows, AFocusedFieldComesToRest) {
  page_.MakeChild<Edit>().SetFocus();
  // Waiting in single seconds lets a timer that starts itself again run each time; after 30 of
  // them none may be left pending.
  for (int second = 0; second < 30; ++second) Wait(1000);
  EXPECT_FALSE(WindowTimer::TimeUntilNext());
}

// The host may take the display's picture away (another program over it, new pixels for a resized window): it gets
// the frame as it stands, which nothing needs to paint again.
TEST(ScreenUpdates, ADisplayThatLostItsPictureIsGivenTheWholeFrameAgain) {
  class RecordingDisplay : public MemoryDisplay {
   public:
    std::vector<Rect> presented;
    // Passing the frame on to the base class keeps Frame() up to date for the pixel check.
    void Present(const SurfaceView& frame, const Rect& changed) override {
      presented.push_back(changed);
      MemoryDisplay::Present(frame, changed);
    }
  };
  class CountingWindow : public Window {
   public:
    int paints = 0;

   protected:
    void OnPaint(const DeviceContext& context) override {
      ++paints;
      context.Fill(ClientRect(), Color::Rgb(0x00FF00));
    }
  };
  FakeClock clock;
  RecordingDisplay display;
  WindowManager manager(display, {240, 320});
  TopLevelWindow page;
  page.SetFullScreen(true);
  auto& content = page.MakeChild<CountingWindow>();
  content.SetBounds({0, 0, 240, 320});
  page.Show();
  manager.RunUntilIdle();
  // The first picture is painted and presented by now; from here on a present must come without a
  // paint.
  const int paints = content.paints;
  display.presented.clear();
  display.Inject({Event::Exposed});
  manager.RunUntilIdle();
  const std::vector<Rect> whole = {Rect{0, 0, 240, 320}};
  EXPECT_EQ(display.presented, whole);
  EXPECT_EQ(content.paints, paints);
  EXPECT_EQ(display.Frame().PixelAt({100, 100}), Color::Rgb(0x00FF00).To565());
}

// The main loop paints no more often than a screen shows frames: changes that come within a frame's time of the last
// picture wait for it to pass, and are then painted together.
TEST(ScreenUpdates, TheMainLoopPaintsChangesThatComeCloseTogetherInOneFrame) {
  class CountingDisplay : public MemoryDisplay {
   public:
    std::atomic<int> presents = 0;
    // The count goes up after the frame is stored, so a thread that sees the new count finds that
    // picture in Frame(). It is atomic because the driver reads it while the main loop writes.
    void Present(const SurfaceView& frame, const Rect& changed) override {
      MemoryDisplay::Present(frame, changed);
      ++presents;
    }
  };
  // Tells the driver once the main loop has been through an update that laid it out: the task posted from the layout
  // runs after that update has decided whether to paint.
  class LayoutReporter : public Recorder {
   public:
    std::function<void()> on_layout;

   protected:
    void OnLayout() override {
      // The callback is cleared before it runs, so later layouts do not report again.
      if (on_layout) std::exchange(on_layout, nullptr)();
    }
  };
  FakeClock clock;
  CountingDisplay display;
  WindowManager manager(display, {240, 320});
  TopLevelWindow page;
  page.SetFullScreen(true);
  auto& content = page.MakeChild<LayoutReporter>();
  content.SetBounds({0, 0, 240, 320});
  page.Show();
  // Waits for at least this many pictures but accepts only exactly as many, so one too many fails
  // at once instead of waiting.
  const auto painted = [&](int presents) {
    WaitInRealTime([&] { return display.presents >= presents; });
    return display.presents == presents;
  };
  std::atomic<bool> updated = false;
  std::thread driver([&] {
    // The driver's checks are all EXPECT: leaving early on a failure would skip the Quit at its
    // end, and Run would never return.
    EXPECT_TRUE(painted(1));
    for (const uint32_t rgb : {0xFF0000u, 0x0000FFu}) {
      // The colour is captured by value, as the loop's variable is gone when the task runs; the
      // windows are touched only on the main loop's thread.
      manager.Post([&, rgb] {
        content.color = Color::Rgb(rgb);
        content.Invalidate();
      });
    }
    manager.Post([&] {
      content.on_layout = [&] { manager.Post([&] { updated = true; }); };
      content.RequestLayout();
    });
    EXPECT_TRUE(WaitInRealTime([&] { return updated.load(); }, std::chrono::seconds(30)));
    EXPECT_EQ(display.presents, 1) << "painted before a frame's time had passed";
    clock.Skip(16);
    // An empty task gives the loop a reason to wake and look at the clock again.
    manager.Post([] {});
    EXPECT_TRUE(painted(2));
    EXPECT_EQ(display.Frame().PixelAt({100, 100}), Color::Rgb(0x0000FF).To565());
    manager.Post([&] { manager.Quit(0); });
  });
  EXPECT_EQ(manager.Run(), 0);
  // Joined before the locals go, since the thread uses them by reference.
  driver.join();
}

TEST(CopyData, ReachesOnlyARunningReceiver) {
  const TemporaryDevice device;
  EXPECT_FALSE(SendCopyData("main", u"early"));
  {
    // The list and the mutex are declared before the receiver, so they outlive the handler that
    // uses them.
    std::vector<std::u16string> texts;
    std::mutex mutex;
    const CopyDataReceiver receiver("main", [&](std::u16string text) {
      const std::lock_guard lock(mutex);
      texts.push_back(text);
    });
    EXPECT_TRUE(SendCopyData("main", u"http://\u00E9.example/"));
    EXPECT_TRUE(SendCopyData("main", u""));
    // Declared after the receiver, the lock is released before the receiver is taken down.
    const std::lock_guard lock(mutex);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"http://\u00E9.example/", u""}));
  }
  EXPECT_FALSE(SendCopyData("main", u"late"));
}

// The screen's setting names its size and, after "@", the pixels per inch that it reports; 96 without it.
TEST(ScreenSetting, GivesTheSizeAndTheDensity) {
  const char* kept = std::getenv("TORVI_SCREEN");
  // Copied because setenv may invalidate the text that getenv returned; afterwards `kept` only
  // tells whether the variable was set.
  const std::string before = kept ? kept : "";
  const struct {
    const char* setting;
    Size size;
    int pixels_per_inch;
  } cases[] = {
      {"240x320@192", {240, 320}, 192}, {"240x320", {240, 320}, 96}, {"320x240@x", {320, 240}, 96},
      {"480x800@20", {480, 800}, 96},   {"tiny", {480, 800}, 96},
  };
  // A density that is no number, or is as low as 20, falls back to 96 while the size still holds;
  // a setting without a size gives 480 by 800.
  for (const auto& each : cases) {
    setenv("TORVI_SCREEN", each.setting, 1);
    EXPECT_EQ(platform::ConfiguredScreenSize(), each.size) << each.setting;
    EXPECT_EQ(platform::ConfiguredPixelsPerInch(), each.pixels_per_inch) << each.setting;
  }
  if (kept)
    setenv("TORVI_SCREEN", before.c_str(), 1);
  else
    unsetenv("TORVI_SCREEN");
}

}  // namespace
}  // namespace torvi::platform
