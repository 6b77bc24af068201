/*
 * Lets a test act as the user of a program that runs on another thread. Input goes in as display
 * events, and whatever touches the window manager is posted to the program's thread. Finish is the
 * meeting point of the two threads: it posts a task and blocks until that has run or been dropped.
 * The other actions build on it, so they return even if the program ends meanwhile.
 */
#include "support/device_robot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "foundation/strings/wide_string.h"

namespace torvi {
namespace {

using namespace std::chrono_literals;
using platform::WindowManager;
using Event = platform::DisplayEvent::Type;

constexpr auto kPatience = 20s;

// Must run on the program's thread, so callers wrap it in a posted task. The first exact match
// wins.
std::optional<Rect> FindNow(std::u16string_view text) {
  for (const platform::ScreenText& shown : WindowManager::Get().ListScreenText()) {
    if (shown.text == text) return shown.area;
  }
  return std::nullopt;
}

}  // namespace

// The thread uses the display and the ended flag, so it is declared after them in the class and
// starts once they exist. The empty task at the end waits until the program's loop handles tasks.
DeviceRobot::DeviceRobot(std::function<void(platform::ScreenDisplay&)> program)
    : thread_([this, program = std::move(program)] {
        program(display_);
        ended_ = true;
        display_.MarkEnded();
      }) {
  display_.WaitUntilConnectedOrEnded();
  Finish([] {});
}

void DeviceRobot::WatchedDisplay::SetEventSink(EventSink sink) {
  const bool connected = sink != nullptr;
  // The sink is in place before the flag is set, so whoever wakes from the wait finds the display
  // ready.
  MemoryDisplay::SetEventSink(std::move(sink));
  const std::lock_guard lock(watch_mutex_);
  connected_ = connected;
  changed_.notify_all();
}

void DeviceRobot::WatchedDisplay::WaitUntilConnectedOrEnded() {
  std::unique_lock lock(watch_mutex_);
  // A program may return without ever using the display, so its end must release the wait as well.
  changed_.wait(lock, [this] { return connected_ || ended_; });
}

void DeviceRobot::WatchedDisplay::MarkEnded() {
  const std::lock_guard lock(watch_mutex_);
  ended_ = true;
  changed_.notify_all();
}

void DeviceRobot::Stop() {
  display_.WhileConnected([] { WindowManager::Get().Post([] { WindowManager::Get().Quit(0); }); });
  // After an explicit Stop the thread is already joined, and the destructor's second call skips
  // this.
  if (thread_.joinable()) thread_.join();
}

// A task that the program drops as it ends breaks its promise, which also ends the wait.
void DeviceRobot::Finish(const std::function<void()>& task) {
  auto done = std::make_shared<std::promise<void>>();
  const std::future<void> finished = done->get_future();
  display_.WhileConnected([&] {
    // Holding the task by reference is sound because this function does not return before the task
    // has run or been dropped.
    WindowManager::Get().Post([&task, done] {
      task();
      done->set_value();
    });
  });
  // Gives up this side's share of the promise. Otherwise a dropped task would leave the promise
  // alive and the wait would never end.
  done.reset();
  // Waits without fetching the result, since fetching from a broken promise would throw.
  finished.wait();
}

void DeviceRobot::Do(std::function<void()> task) {
  // The task is not waited for directly: one that opens a dialog returns only when that closes.
  // The second task, posted behind it, can run in the dialog's own loop and so lets the caller go
  // on. The task is moved because it may outlive this call.
  display_.WhileConnected([&] { WindowManager::Get().Post(std::move(task)); });
  Finish([] { WindowManager::Get().Update(); });
}

// The program's state has no signal that a test could wait on, so the condition is asked every few milliseconds.
bool DeviceRobot::WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The pause follows each failed ask. The result is also false as soon as the program has ended,
  // without using up the 20 seconds.
  for (bool holds = false; !ended_ && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    Finish([&] { holds = condition(); });
    if (holds) return true;
  }
  return false;
}

std::optional<Rect> DeviceRobot::Find(std::u16string_view text) {
  std::optional<Rect> area;
  Finish([&] { area = FindNow(text); });
  return area;
}

bool DeviceRobot::WaitForText(std::u16string_view text) {
  return WaitUntil([&] { return FindNow(text).has_value(); });
}

Point DeviceRobot::Locate(std::u16string_view text) {
  std::optional<Rect> area;
  if (WaitUntil([&] { return (area = FindNow(text)).has_value(); })) return area->Center();
  // This does not stop the test, so the caller goes on with the point (-1, -1).
  ADD_FAILURE() << '"' << ToUtf8(text) << "\" is not on the screen, which shows:\n" << ScreenText();
  return {-1, -1};
}

std::string DeviceRobot::ScreenText() {
  std::string lines;
  Finish([&] {
    for (const platform::ScreenText& shown : WindowManager::Get().ListScreenText()) lines += ToUtf8(shown.text) + '\n';
  });
  return lines;
}

void DeviceRobot::Send(platform::DisplayEvent event) {
  display_.Inject(std::move(event));
  // An empty task is enough to wait for the program and have it update its windows.
  Do([] {});
}

void DeviceRobot::Tap(Point point) {
  display_.Inject({Event::PointerDown, point});
  Send({Event::PointerUp, point});
}

void DeviceRobot::Drag(Point from, Point to) {
  constexpr int kSteps = 8;
  display_.Inject({Event::PointerDown, from});
  for (int step = 1; step <= kSteps; ++step)
    display_.Inject(
        {Event::PointerMove, from + Point{(to.x - from.x) * step / kSteps, (to.y - from.y) * step / kSteps}});
  Send({Event::PointerUp, to});
}

void DeviceRobot::Press(platform::VirtualKey key, platform::KeyModifiers modifiers) {
  display_.Inject({.type = Event::KeyDown, .key = {key, modifiers}});
  Send({.type = Event::KeyUp, .key = {key}});
}

void DeviceRobot::Type(std::u16string_view text) { Send({.type = Event::Text, .text = std::u16string(text)}); }

platform::Surface DeviceRobot::Screenshot() {
  // Has the windows updated first, so the frame shows what earlier actions changed.
  Do([] {});
  return display_.Frame();
}

void DeviceRobot::SaveScreenshot(std::string_view name) {
  const char* folder = std::getenv("TORVI_SCREENSHOTS");
  if (!folder) return;
  const platform::Surface frame = Screenshot();
  const Size size = frame.GetSize();
  std::ofstream file(std::string(folder) + "/" + std::string(name) + ".ppm", std::ios::binary);
  // A binary PPM has this header, then three bytes for each pixel, row by row from the top. The
  // file is opened as binary so that no byte is changed as a line end.
  file << "P6 " << size.width << ' ' << size.height << " 255\n";
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const auto color = platform::Color::From565(frame.PixelAt({x, y}));
      file << color.red << color.green << color.blue;
    }
  }
}

}  // namespace torvi
