#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
