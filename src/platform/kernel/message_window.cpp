/*
 * Keeps one table of windows for the process and one message queue per thread, all under the
 * kernel lock. A post goes to the end of the queue of the window's thread. A send calls the
 * procedure directly on that thread; from another it queues ahead of the posts and sleeps until
 * the answer is written. Procedures, listeners and visitors run with the lock released, because
 * they may call back in here and the lock is not recursive. Painting goes from an invalid mark and
 * one queued WM_PAINT through BeginPaint to EndPaint, which calls the nearest listener.
 */
#include "platform/kernel/message_window.h"

#include <algorithm>
#include <list>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/kernel_lock.h"
#include "platform/kernel/virtual_memory.h"

namespace torvi::platform {
namespace {

using Answer = std::optional<intptr_t>;

struct QueuedMessage {
  MessageWindow* window;
  WindowMessage message;
  Answer* answer;  // null when posted; otherwise the sender waits for it
};
using Queue = std::list<QueuedMessage>;

struct WindowRecord {
  MessageWindow* window;
  // The thread-local queue of the thread that made the window, so the record must be gone before
  // that thread ends.
  Queue* queue;
  /// Queue entries made in advance, which a post takes when it cannot make one; a delivered message gives its entry
  /// back while there are fewer than `reserved`.
  Queue spare;
  size_t reserved = 0;
  WindowHandle parent = WindowHandle::None;
  intptr_t id = 0;
  /// In the parent's pixels.
  Rect rect;
  /// Of the rectangle's size once painted; empty before.
  CommittedBuffer pixels;
  // `invalid` says that the window needs painting, `paint_posted` that a WM_PAINT is in its queue.
  // They part when UpdateWindow paints ahead of the queued message.
  bool invalid = false;
  bool paint_posted = false;
  std::function<void()> paint_listener;
};

thread_local Queue this_thread_queue;
// Touched only by its own thread, so it needs no lock.
thread_local std::optional<int> quit_code;

// Guarded by the kernel lock, as the queues are.
std::map<WindowHandle, WindowRecord> windows;
uintptr_t last_handle = 0;
std::map<std::u16string, uint32_t, std::less<>> registered_messages;

// Under the kernel lock. The answer lives on the sender's stack and may be gone as soon as the
// lock is released.
void GiveAnswer(Answer* answer, intptr_t value) {
  if (!answer) return;
  *answer = value;
  KernelLock::WakeWaiters();
}

/// Releases the sender however the procedure is left.
struct PendingAnswer {
  // Takes the lock itself, so Deliver must be called without it. If the procedure throws, the
  // sender gets 0.
  ~PendingAnswer() {
    if (!answer) return;
    KernelLock lock;
    GiveAnswer(answer, value);
  }
  Answer* answer;
  intptr_t value = 0;
};

void Deliver(const QueuedMessage& queued) {
  PendingAnswer pending{queued.answer};
  pending.value = queued.window->Deliver(queued.message);
}

bool IsSent(const QueuedMessage& queued) { return queued.answer != nullptr; }

/// Two threads may send to each other, so one that waits for an answer serves what is sent to it meanwhile.
intptr_t AwaitAnswer(const Answer& answer) {
  for (;;) {
    QueuedMessage incoming;
    {
      KernelLock lock;
      lock.Wait(kWaitForever, [&] { return answer || std::ranges::any_of(this_thread_queue, IsSent); });
      // The answer comes first: messages sent here that are still queued wait for the next
      // dispatch or send. Posted messages are not served here at all, so their order is kept.
      if (answer) return *answer;
      const auto found = std::ranges::find_if(this_thread_queue, IsSent);
      // Copied and taken out before delivery, since the procedure may change the queue once the
      // lock is released.
      incoming = *found;
      this_thread_queue.erase(found);
    }
    Deliver(incoming);
  }
}

/// Queues WM_PAINT once for a window that waits to paint. Under the kernel lock.
void PostPaint(WindowRecord& record) {
  if (record.paint_posted) return;
  try {
    record.queue->push_back({record.window, {WM_PAINT, 0, 0}, nullptr});
  } catch (const std::bad_alloc&) {
    return;  // It still waits, and paints when it is next updated.
  }
  // Set only after the entry is queued, so that a later InvalidateWindow tries again when memory
  // was short.
  record.paint_posted = true;
  KernelLock::WakeWaiters();
}

/// `root` and the windows within it, parents before their children. Under the kernel lock.
std::vector<WindowHandle> WindowsWithin(WindowHandle root) {
  std::vector<WindowHandle> found;
  // Handles start at 1, so None is not in the table and does not gather all windows without a
  // parent.
  if (!windows.contains(root)) return found;
  found.push_back(root);
  // Each window is taken once, so a chain that comes round on itself ends.
  for (size_t next = 0; next < found.size(); ++next) {
    for (const auto& [handle, record] : windows) {
      if (record.parent == found[next] && std::ranges::find(found, handle) == found.end()) found.push_back(handle);
    }
  }
  return found;
}

}  // namespace

MessageWindow::MessageWindow(std::string_view class_name, Procedure procedure, size_t reserved)
    : class_name_(class_name), procedure_(std::move(procedure)) {
  // Made before the lock is taken and the window entered, so running out of memory here leaves no
  // record behind.
  Queue spare(reserved);
  KernelLock lock;
  handle_ = WindowHandle{++last_handle};
  windows.emplace(
      handle_,
      WindowRecord{.window = this, .queue = &this_thread_queue, .spare = std::move(spare), .reserved = reserved});
}

MessageWindow::~MessageWindow() {
  KernelLock lock;
  // The record leaves the table before the members are destroyed, so FindWindow on another thread
  // cannot read a dying class name. Senders still waiting on this window are released with 0.
  windows.extract(handle_).mapped().queue->remove_if([this](const QueuedMessage& queued) {
    if (queued.window == this) GiveAnswer(queued.answer, 0);
    return queued.window == this;
  });
}

uint32_t RegisterWindowMessage(std::u16string_view name) {
  if (name.empty()) return 0;
  KernelLock lock;
  if (const auto found = registered_messages.find(name); found != registered_messages.end()) return found->second;
  // Names are not removed, so the count gives the next free number: the first name gets 0xC000,
  // the second 0xC001. The search above comes first, so known names are still found when the
  // numbers run out.
  const uint32_t number = kFirstRegisteredMessage + static_cast<uint32_t>(registered_messages.size());
  if (number > kLastRegisteredMessage) return 0;
  try {
    registered_messages.emplace(name, number);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return number;
}

bool IsWindow(WindowHandle window) {
  KernelLock lock;
  return windows.contains(window);
}

void SetParentWindow(WindowHandle window, WindowHandle parent, intptr_t id) {
  KernelLock lock;
  const auto found = windows.find(window);
  if (found == windows.end()) return;
  found->second.parent = parent;
  found->second.id = id;
}

WindowHandle GetParentWindow(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  return found == windows.end() ? WindowHandle::None : found->second.parent;
}

WindowHandle GetChildWindow(WindowHandle parent, intptr_t id) {
  // Windows without a parent hold None there and would otherwise match as children.
  if (parent == WindowHandle::None) return WindowHandle::None;
  KernelLock lock;
  for (const auto& [handle, record] : windows) {
    if (record.parent == parent && record.id == id) return handle;
  }
  return WindowHandle::None;
}

WindowHandle GetFirstChildWindow(WindowHandle parent) {
  if (parent == WindowHandle::None) return WindowHandle::None;
  KernelLock lock;
  // Handles grow with each window made.
  for (const auto& [handle, record] : windows) {
    if (record.parent == parent) return handle;
  }
  return WindowHandle::None;
}

bool IsChildWindow(WindowHandle parent, WindowHandle window) {
  if (parent == WindowHandle::None) return false;
  KernelLock lock;
  // A chain longer than there are windows has come round on itself.
  auto found = windows.find(window);
  for (size_t steps = 0; found != windows.end() && steps < windows.size(); ++steps) {
    // Compared before the parent is looked up, so a child of a parent that has gone still counts.
    if (found->second.parent == parent) return true;
    found = windows.find(found->second.parent);
  }
  return false;
}

WindowHandle FindWindow(std::string_view class_name) {
  KernelLock lock;
  // In handle order, so the oldest window of that class is found.
  for (const auto& [handle, record] : windows) {
    if (record.window->ClassName() == class_name) return handle;
  }
  return WindowHandle::None;
}

bool PostWindowMessage(WindowHandle window, const WindowMessage& message) {
  KernelLock lock;
  const auto found = windows.find(window);
  if (found == windows.end()) return false;
  WindowRecord& record = found->second;
  try {
    record.queue->push_back({record.window, message, nullptr});
  } catch (const std::bad_alloc&) {
    if (record.spare.empty()) return false;
    // Splicing moves the ready entry without allocating, so this path cannot run out of memory.
    record.spare.front() = {record.window, message, nullptr};
    record.queue->splice(record.queue->end(), record.spare, record.spare.begin());
  }
  KernelLock::WakeWaiters();
  return true;
}

intptr_t SendWindowMessage(WindowHandle window, const WindowMessage& message) {
  Answer answer;
  MessageWindow* target = nullptr;
  Queue* queue = nullptr;
  {
    KernelLock lock;
    const auto found = windows.find(window);
    if (found == windows.end()) return 0;
    target = found->second.window;
    queue = found->second.queue;
    if (queue != &this_thread_queue) {
      // Sent entries form a run at the front of the queue, and a new one joins its end: sent A,
      // posted P becomes A, B, P. Senders are thus served in order and before all posts.
      queue->insert(std::ranges::find_if_not(*queue, IsSent), {target, message, &answer});
      KernelLock::WakeWaiters();
    }
  }
  // On the window's own thread waiting would never end, as nobody else serves the queue. The
  // direct call also overtakes whatever is queued.
  return queue == &this_thread_queue ? target->Deliver(message) : AwaitAnswer(answer);
}

bool DispatchWindowMessage() {
  QueuedMessage next;
  {
    KernelLock lock;
    if (this_thread_queue.empty()) return false;
    next = this_thread_queue.front();
    // A queued message's window is there until it has taken back its messages.
    WindowRecord& record = windows.at(next.window->Handle());
    // The delivered entry refills the reserve without allocating: with 2 reserved and 1 spare it
    // is kept, with 2 spare it is freed. Entries of sent messages are always freed.
    if (!next.answer && record.spare.size() < record.reserved) {
      record.spare.splice(record.spare.end(), this_thread_queue, this_thread_queue.begin());
    } else {
      this_thread_queue.pop_front();
    }
    // A window that has painted since its WM_PAINT was posted does not hear it.
    if (!next.answer && next.message.id == WM_PAINT) {
      // Cleared before delivery, so that an InvalidateWindow during the paint posts a new
      // WM_PAINT. A skipped one still returns true, because a message was taken.
      record.paint_posted = false;
      if (!record.invalid) return true;
    }
  }
  Deliver(next);
  return true;
}

void SetWindowRect(WindowHandle window, const Rect& rect) {
  Size resized;
  {
    KernelLock lock;
    const auto found = windows.find(window);
    if (found == windows.end()) return;
    WindowRecord& record = found->second;
    const bool same_size = record.rect.GetSize() == rect.GetSize();
    record.rect = rect;
    // A mere move keeps the pixels and sends nothing.
    if (same_size) return;
    // Must be dropped here, because PixelsOf compares only byte counts: 100 by 50 and 50 by 100
    // both take 20,000 bytes.
    record.pixels = {};
    record.invalid = true;
    PostPaint(record);
    resized = rect.GetSize();
  }
  const auto narrow = [](int length) { return static_cast<intptr_t>(std::clamp(length, 0, 0xFFFF)); };
  // Sent after the lock is released, as sending takes it again. 640 by 480 gives 0x01E00280; each
  // side is held to 16 bits so that neither spills into the other.
  SendWindowMessage(window, {WM_SIZE, 0, narrow(resized.width) | narrow(resized.height) << 16});
}

Rect GetWindowRect(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  return found == windows.end() ? Rect{} : found->second.rect;
}

void InvalidateWindow(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  if (found == windows.end()) return;
  found->second.invalid = true;
  PostPaint(found->second);
}

bool IsWindowInvalid(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  return found != windows.end() && found->second.invalid;
}

void ValidateWindow(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  // A WM_PAINT already queued stays there, and DispatchWindowMessage drops it.
  if (found != windows.end()) found->second.invalid = false;
}

void UpdateWindow(WindowHandle window) {
  const std::vector<WindowHandle> within = [&] {
    KernelLock lock;
    return WindowsWithin(window);
  }();
  for (const WindowHandle handle : within) {
    // Asked afresh for each window, since painting one may validate or destroy another; a window
    // that has gone is not invalid.
    if (IsWindowInvalid(handle)) SendWindowMessage(handle, {WM_PAINT, 0, 0});
  }
}

namespace {

/// The record's pixels, made at its size when it has none. Under the kernel lock.
WindowPixels PixelsOf(WindowRecord& record) {
  const Size size = record.rect.GetSize();
  if (size.width <= 0 || size.height <= 0) return {};
  // Widened before multiplying, so that large sides do not overflow an int.
  const size_t bytes = static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * sizeof(uint32_t);
  if (record.pixels.size() != bytes) record.pixels = CommittedBuffer(bytes);
  // A size that still differs means that the memory was not to be had.
  if (record.pixels.size() != bytes) {
    record.pixels = {};
    return {};
  }
  return {reinterpret_cast<uint32_t*>(record.pixels.data()), size, size.width};
}

}  // namespace

WindowPixels BeginPaint(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  if (found == windows.end()) return {};
  // Cleared at the start of the paint, so an invalidation that comes while painting is not lost.
  found->second.invalid = false;
  return PixelsOf(found->second);
}

WindowPixels GetWindowPixels(WindowHandle window) {
  KernelLock lock;
  const auto found = windows.find(window);
  return found == windows.end() ? WindowPixels{} : PixelsOf(found->second);
}

void EndPaint(WindowHandle window) {
  std::function<void()> listener;
  {
    KernelLock lock;
    auto found = windows.find(window);
    // Starts at the window itself and climbs. The step limit ends a chain of parents that forms a
    // ring, and a parent that has gone ends it too.
    for (size_t steps = 0; found != windows.end() && steps <= windows.size(); ++steps) {
      if (found->second.paint_listener) {
        listener = found->second.paint_listener;
        break;
      }
      found = windows.find(found->second.parent);
    }
  }
  // Called on a copy without the lock, so the listener may replace itself or call window
  // functions.
  if (listener) listener();
}

void SetPaintListener(WindowHandle window, std::function<void()> listener) {
  KernelLock lock;
  const auto found = windows.find(window);
  if (found != windows.end()) found->second.paint_listener = std::move(listener);
}

void ForEachPaintedWindow(WindowHandle root, const PaintedWindowVisitor& visit) {
  struct Painted {
    WindowPixels pixels;
    Rect place;
    Rect shown;
  };
  std::vector<Painted> painted;
  {
    KernelLock lock;
    std::map<WindowHandle, std::pair<Rect, Rect>> placed;  // Each window's place and what shows of it.
    for (const WindowHandle handle : WindowsWithin(root)) {
      WindowRecord& record = windows.at(handle);
      const auto parent = placed.find(record.parent);
      // The root lies at 0, 0 wherever its own rectangle is. Other windows find their parent in
      // `placed`, because WindowsWithin lists parents first.
      const Rect place =
          handle == root ? Rect::At({}, record.rect.GetSize()) : record.rect.Offset(parent->second.first.Origin());
      // A child of 50 by 50 at 10, 20 in a root of 40 by 100 shows 30 by 50. One wholly outside
      // gets an empty rectangle but is still visited if it has pixels.
      const Rect shown = handle == root ? place : place.Intersection(parent->second.second);
      placed.emplace(handle, std::pair{place, shown});
      // An unpainted window is left out, but its place was noted above for its children.
      if (!record.pixels.empty())
        painted.push_back(
            {{reinterpret_cast<uint32_t*>(record.pixels.data()), place.GetSize(), place.width}, place, shown});
    }
  }
  // The visits use the windows' own buffers without the lock, so no window among them may be
  // resized or destroyed until they end.
  for (const Painted& window : painted) visit(window.pixels, window.place, window.shown);
}

bool PumpWindowMessages() {
  // Counted once, so a procedure that posts to its own window cannot keep this running. If the
  // queue shrinks meanwhile, the spare dispatches find nothing.
  const size_t count = [] {
    KernelLock lock;
    return this_thread_queue.size();
  }();
  for (size_t i = 0; i < count; ++i) DispatchWindowMessage();
  return count > 0;
}

WaitResult WaitForEventOrMessage(Event* event, int timeout_ms) {
  KernelLock lock;
  bool event_set = false;
  const bool woken = lock.Wait(timeout_ms, [&] {
    // Taking an automatic event resets it, and the same test ends the wait, so the signal is not
    // lost. The event goes before a message, which stays queued.
    event_set = event && event->Take(lock);
    return event_set || !this_thread_queue.empty();
  });
  if (!woken) return WaitResult::TimeOut;
  return event_set ? WaitResult::Event : WaitResult::Message;
}

int RunWindowMessageLoop() {
  // Tested before each dispatch, so messages behind the one that quits stay queued.
  while (!quit_code) {
    if (!DispatchWindowMessage()) WaitForEventOrMessage(nullptr, kWaitForever);
  }
  // Clears the code, so the thread can run another loop later; in nested loops only the inner one
  // ends.
  return *std::exchange(quit_code, std::nullopt);
}

// The code belongs to the calling thread, so this must be called on the thread whose loop is to
// end.
void PostQuitMessage(int exit_code) { quit_code = exit_code; }

}  // namespace torvi::platform
