#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/kernel/event.h"

namespace torvi::platform {

/// Names a window. Handles are never reused, so any thread may keep one after its window has gone.
enum class WindowHandle : uintptr_t { None = 0 };

/// The first message number that is a window's own to define.
inline constexpr uint32_t WM_USER = 0x400;
inline constexpr uint32_t WM_APP = 0x8000;
/// Numbers from here on name messages that processes agree on by name.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;
inline constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

struct WindowMessage {
  uint32_t id = 0;
  intptr_t wparam = 0;
  intptr_t lparam = 0;
};

/// A window that only receives messages. They are delivered on the thread that made it, when that thread pumps its
/// queue; that thread also destroys it, which drops what is still queued.
class MessageWindow {
 public:
  /// It may destroy its own window, as its last act.
  using Procedure = std::function<intptr_t(const WindowMessage&)>;

  /// `reserved` posts to the window are kept room for, so that they reach it also when memory has run out.
  MessageWindow(std::string_view class_name, Procedure procedure, size_t reserved = 0);
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  ~MessageWindow();

  WindowHandle Handle() const { return handle_; }
  const std::string& ClassName() const { return class_name_; }
  intptr_t Deliver(const WindowMessage& message) { return procedure_(message); }

 private:
  std::string class_name_;
  Procedure procedure_;
  WindowHandle handle_;
};

/// The number of the message called `name`: the same for every caller that registers the name, whichever comes
/// first. Names differ by case. 0 for an empty name, or when every number is taken.
uint32_t RegisterWindowMessage(std::u16string_view name);

bool IsWindow(WindowHandle window);
/// Makes `window` a child of `parent`, known there by `id`. A window goes on being a child of a parent that has gone.
void SetParentWindow(WindowHandle window, WindowHandle parent, intptr_t id);
/// None for a window without a parent, or one that has gone.
WindowHandle GetParentWindow(WindowHandle window);
/// The child of `parent` known by `id`; none when there is no such window.
WindowHandle GetChildWindow(WindowHandle parent, intptr_t id);
/// The first made of `parent`'s children that are still there; none when it has none.
WindowHandle GetFirstChildWindow(WindowHandle parent);
/// Whether `window` lies within `parent`, however deep.
bool IsChildWindow(WindowHandle parent, WindowHandle window);
/// A window of this process.
WindowHandle FindWindow(std::string_view class_name);

/// Sent to a window when its size changes: lParam holds the width in its low 16 bits and the height in the next 16.
inline constexpr uint32_t WM_SIZE = 0x0005;
/// Posted to a window that waits to paint; it paints between BeginPaint and EndPaint.
inline constexpr uint32_t WM_PAINT = 0x000F;

/// A window's pixels, 0xAARRGGBB; what was never painted is clear. They stay while the window keeps its size.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  Size size;
  int stride = 0;  ///< Pixels from one row to the next.
};

/// Places `window` at `rect`, in the pixels of its parent. A new size is sent to it as WM_SIZE, and it waits to paint
/// with clear pixels of that size.
void SetWindowRect(WindowHandle window, const Rect& rect);
/// Empty for a window that was never placed, or that has gone.
Rect GetWindowRect(WindowHandle window);
/// The window waits to paint: WM_PAINT is posted to it, once until it paints.
void InvalidateWindow(WindowHandle window);
bool IsWindowInvalid(WindowHandle window);
/// The window no longer waits to paint, as after a paint that leaves its pixels as they are.
void ValidateWindow(WindowHandle window);
/// Sends WM_PAINT at once to `window` and to each window within it that waits to paint, parents first.
void UpdateWindow(WindowHandle window);
/// The pixels to paint; none for a window without a size, or when memory is short. The window no longer waits.
WindowPixels BeginPaint(WindowHandle window);
/// The pixels to draw on outside a paint, as BeginPaint gives them; whether the window waits to paint is unchanged.
WindowPixels GetWindowPixels(WindowHandle window);
/// What was painted is to be shown: the paint listener of the window or of the nearest window around it hears.
void EndPaint(WindowHandle window);
/// `listener`, on the window's own thread, hears of each paint that ends in `window` or within it; none removes it.
void SetPaintListener(WindowHandle window, std::function<void()> listener);
/// What `visit` is given of `root` and each window within it that has painted, parents before their children: its
/// pixels, its place in `root`'s pixels, and the part of that place that `root` and the windows around it leave.
using PaintedWindowVisitor = std::function<void(const WindowPixels& pixels, const Rect& place, const Rect& shown)>;
void ForEachPaintedWindow(WindowHandle root, const PaintedWindowVisitor& visit);

/// From any thread. False when the window has gone, or memory is out and the window's reserved room is taken.
bool PostWindowMessage(WindowHandle window, const WindowMessage& message);
/// Delivers at once on the window's own thread; another thread waits for the answer, which is 0 if the window goes.
intptr_t SendWindowMessage(WindowHandle window, const WindowMessage& message);

/// Delivers the calling thread's next message; false when there was none.
bool DispatchWindowMessage();
/// Delivers the messages that are queued now; false when there were none.
bool PumpWindowMessages();

enum class WaitResult { Event, Message, TimeOut };
/// Sleeps until `event`, which may be null, is set or the calling thread has a message.
WaitResult WaitForEventOrMessage(Event* event, int timeout_ms);

/// Delivers the calling thread's messages until `PostQuitMessage`, and returns the code given to that.
int RunWindowMessageLoop();
void PostQuitMessage(int exit_code);

}  // namespace torvi::platform
