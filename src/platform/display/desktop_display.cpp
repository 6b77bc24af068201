#include <SDL.h>
#include <sys/mman.h>
#include <sys/single_threaded.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/display/desktop_events.h"
#include "platform/display/screen_display.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pixel_expansion.h"
#include "platform/gdi/text_layout.h"
#include "platform/kernel/thread.h"

namespace torvi::platform {
namespace {

/// Writes `area` of a frame into a window's pixels. Conversion needs nothing of the library's state, so it may run on
/// any thread.
void Convert(const SurfaceView& frame, const Rect& area, SDL_Surface& target) {
  const Rect clipped = area.Intersection(frame.Bounds()).Intersection({0, 0, target.w, target.h});
  if (clipped.IsEmpty()) return;
  auto* corner =
      static_cast<uint8_t*>(target.pixels) + clipped.y * target.pitch + clipped.x * target.format->BytesPerPixel;
  // A true-colour window, the usual kind, is written by our own widening: it widens each channel as the device's own
  // colours do, so that white stays white, in a fraction of the time of the library's general conversion.
  const Uint32 format = target.format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    ExpandToXrgb8888(frame, clipped, corner, target.pitch);
    return;
  }
  SDL_ConvertPixels(clipped.width, clipped.height, SDL_PIXELFORMAT_RGB565, frame.Row(clipped.y) + clipped.x,
                    frame.stride * static_cast<int>(sizeof(uint16_t)), target.format->format, corner, target.pitch);
}

/// The window's pixels. They are all written at once by the next frame, so their pages are committed now in one go
/// rather than at the first touch of each.
SDL_Surface* TakeWindowSurface(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  static void* committed = nullptr;
  if (!surface || surface->pixels == std::exchange(committed, surface->pixels)) return surface;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(surface->pixels);
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t end = (start + static_cast<uintptr_t>(surface->pitch) * surface->h) / page * page;
  // An older host kernel does not know the advice, and the pages then come one touch at a time as before.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  return surface;
}

/// The device's screen in a window of the host. The host's library is called on one thread of our own, which sleeps
/// in it; the window manager can then sleep on its own queue.
class DesktopDisplay : public ScreenDisplay {
 public:
  ~DesktopDisplay() override {
    if (window_) Post([this] { closing_ = true; });
    thread_.WaitForExit();
  }

  /// The reason for a failure; empty on success.
  std::string Open(Size size) {
    // The library is set up on the caller's thread, which at start is still the program's only one. The X input
    // method reads its compose table a character at a time through stdio, which takes a lock for each character as
    // soon as a second thread exists. X ties neither the connection nor a window to the thread that opened it.
    if (!StartLibrary()) return std::string("no window can be opened: ") + SDL_GetError();
    auto outcome = opened_.get_future();
    if (IsOk(thread_.Start([this, size] { Run(size); }))) return outcome.get();
    SDL_Quit();
    return "no thread could be started";
  }

  void SetEventSink(EventSink sink) override {
    const std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
  }
  void Present(const SurfaceView& frame, const Rect& changed) override;
  void SetTitle(std::u16string_view title) override {
    Post([this, text = ToDesktopText(title)] { SDL_SetWindowTitle(window_, text.c_str()); });
  }
  void SetWaitCursor(bool waiting) override {
    Post([this, waiting] {
      // Made when first shown: the host reads it from its cursor theme's files.
      if (waiting && !wait_cursor_) wait_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
      SDL_SetCursor(waiting && wait_cursor_ ? wait_cursor_ : SDL_GetDefaultCursor());
    });
  }
  void Minimize() override {
    Post([this] { GoHome(); });
  }
  void Raise() override {
    Post([this] {
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
      LeaveHome();
    });
  }
  std::u16string ClipboardText() const override;
  bool HasClipboardText() const override;
  void SetClipboardText(std::u16string_view text) override {
    Post([this, text = ToDesktopText(text)] {
      holds_empty_text_ = SDL_SetClipboardText(text.c_str()) == 0 && text.empty();
    });
  }

 private:
  static bool StartLibrary();
  void Run(Size size);
  bool CreateWindow(Size size);
  void Handle(const SDL_Event& event);
  void Post(std::function<void()> task) const;
  void ShowFrame(bool whole);
  /// Takes the window's pixels again after the host made new ones, and asks for the whole frame.
  void RenewSurface();
  void GoHome();
  void LeaveHome();
  void ShowHomeScreen();
  /// Whether the event belongs to the home screen, which then takes it.
  bool TakenByHome(const SDL_Event& event);
  bool IsAtHome() const {
    const std::lock_guard lock(mutex_);
    return at_home_;
  }
  void Send(DisplayEvent event);

  std::promise<std::string> opened_;
  SDL_Window* window_ = nullptr;
  SDL_Cursor* wait_cursor_ = nullptr;
  bool closing_ = false;
  Rect home_tile_;
  /// The host answers alike for an empty text and for none, so the empty text that the browser put on the clipboard
  /// is remembered here until another program takes the clipboard. Kept by the host's thread.
  bool holds_empty_text_ = false;

  // What follows is shared with the thread that presents frames.
  mutable std::mutex mutex_;
  mutable std::vector<std::function<void()>> tasks_;
  EventSink sink_;
  // While the browser is minimized the device shows its home screen, whose one tile brings the browser back. A host
  // without a window manager cannot hide the window, so this is what minimizing looks like there.
  bool at_home_ = false;
  /// The window's own pixels, in the host's format: frames are converted straight into them, so that no copy of the
  /// device's screen is kept here. Null while the host has none for the window.
  SDL_Surface* surface_ = nullptr;
  Size shown_size_;
  /// A frame of another size than the window's, held until the window has taken that size.
  Surface resized_frame_;
  /// What has been converted and is still to be shown.
  Rect changed_;

  Thread thread_;
};

bool DesktopDisplay::StartLibrary() {
  // A graphics driver would allocate through our limited allocator, so everything is drawn in software. Only X11
  // allows that; naming it also keeps the library from settling for a display that shows nothing.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The host's input method keeps what is being composed in its own window and hands over only what is committed.
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  // The library asks for the desktop's message bus as it starts. Where no bus is named, the bus library would fork
  // the process to have a bus launched for the X display, as a side effect of showing a window; nothing of ours uses
  // the bus. While the library starts it is given an address of no known kind, which it takes as there being no bus,
  // and it asks no more. The environment may change only while no other thread can read it.
  constexpr const char* kBusVariable = "DBUS_SESSION_BUS_ADDRESS";
  const bool without_bus = __libc_single_threaded && !getenv(kBusVariable);
  if (without_bus) setenv(kBusVariable, "none:", 0);
  // The X library converts the window's title to the host's text through the character type of the C locale: in the
  // program's "C" locale a title with any letter beyond ASCII was refused, and the host kept the title before it. A
  // single byte is classed as in "C", and the user's own locale is read apart (user_locale.cpp).
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (without_bus) unsetenv(kBusVariable);
  return started;
}

bool DesktopDisplay::CreateWindow(Size size) {
  window_ = SDL_CreateWindow("Torvi9", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width, size.height, 0);
  if (!window_) return false;
  const std::lock_guard lock(mutex_);
  surface_ = TakeWindowSurface(window_);
  shown_size_ = size;
  return true;
}

void DesktopDisplay::Run(Size size) {
  const bool is_open = CreateWindow(size);
  opened_.set_value(is_open ? "" : std::string("no window can be opened: ") + SDL_GetError());
  for (SDL_Event event; is_open && !closing_ && SDL_WaitEvent(&event);) {
    try {
      Handle(event);
    } catch (const std::bad_alloc&) {
      // While memory is out, input is dropped.
    }
  }
  {
    const std::lock_guard lock(mutex_);
    surface_ = nullptr;
  }
  SDL_Quit();
}

void DesktopDisplay::Handle(const SDL_Event& event) {
  std::vector<std::function<void()>> tasks;
  {
    const std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  if (!TakenByHome(event)) {
    if (auto translated = TranslateDesktopEvent(event)) Send(std::move(*translated));
  }
  for (const auto& task : tasks) task();
  if (event.type == SDL_CLIPBOARDUPDATE) holds_empty_text_ = false;
  if (event.type != SDL_WINDOWEVENT) return;
  // The host then lets go of the window's pixels.
  if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RenewSurface();
  IsAtHome() ? ShowHomeScreen() : ShowFrame(true);
}

void DesktopDisplay::Send(DisplayEvent event) {
  const std::lock_guard lock(mutex_);
  if (sink_) sink_(std::move(event));
}

void DesktopDisplay::RenewSurface() {
  {
    const std::lock_guard lock(mutex_);
    surface_ = TakeWindowSurface(window_);
    changed_ = {};
  }
  Send(DisplayEvent{DisplayEvent::Type::Exposed});
}

void DesktopDisplay::GoHome() {
  {
    const std::lock_guard lock(mutex_);
    if (std::exchange(at_home_, true)) return;
  }
  SDL_MinimizeWindow(window_);
  ShowHomeScreen();
  Send(DisplayEvent{DisplayEvent::Type::Background});
}

void DesktopDisplay::LeaveHome() {
  {
    const std::lock_guard lock(mutex_);
    if (!std::exchange(at_home_, false)) return;
  }
  // The home screen was drawn over the frame.
  Send(DisplayEvent{DisplayEvent::Type::Exposed});
  Send(DisplayEvent{DisplayEvent::Type::Foreground});
}

bool DesktopDisplay::TakenByHome(const SDL_Event& event) {
  if (!IsAtHome()) return false;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      // The host's window manager gave the window back.
      if (event.window.event == SDL_WINDOWEVENT_RESTORED) LeaveHome();
      return IsAtHome();
    case SDL_MOUSEBUTTONUP:
      if (home_tile_.Contains(Point{event.button.x, event.button.y})) LeaveHome();
      return true;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_RETURN) LeaveHome();
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return true;
    default: return false;
  }
}

void DesktopDisplay::ShowHomeScreen() {
  constexpr Color kWallpaper = Color::From565(0x2124);
  constexpr Color kTile = Color::From565(0x3D7F);
  constexpr Color kLabel = Color::From565(0xFFFF);
  const std::lock_guard lock(mutex_);
  SDL_Surface* target = surface_ = TakeWindowSurface(window_);
  if (!target) return;
  Surface home({target->w, target->h});
  const DeviceContext context(home.View());
  context.Fill(home.View().Bounds(), kWallpaper);
  const int side = std::min(target->w, target->h) / 4;
  home_tile_ = {(target->w - side) / 2, (target->h - side) / 2, side, side};
  context.FillRounded(home_tile_, side / 6, kTile);
  context.DrawText(u"Torvi9", home_tile_,
                   {.font = {.pixel_size = side / 6, .bold = true}, .color = kLabel, .align = TextAlign::Center});
  Convert(home.View(), home.View().Bounds(), *target);
  SDL_UpdateWindowSurface(window_);
}

void DesktopDisplay::Post(std::function<void()> task) const {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  SDL_Event wake{.type = SDL_USEREVENT};
  SDL_PushEvent(&wake);
}

void DesktopDisplay::Present(const SurfaceView& frame, const Rect& changed) {
  {
    const std::lock_guard lock(mutex_);
    // The home screen holds the window; the whole frame is asked for again when the browser comes back.
    if (at_home_) return;
    if (frame.size == shown_size_ && surface_ && resized_frame_.GetSize().IsEmpty()) {
      Convert(frame, changed, *surface_);
    } else {
      if (frame.size != resized_frame_.GetSize()) resized_frame_ = Surface(frame.size);
      DeviceContext(resized_frame_.View()).Blit(frame, changed, changed);
    }
    if (!std::exchange(changed_, changed_.Union(changed)).IsEmpty()) return;  // It is about to be shown.
  }
  Post([this] { ShowFrame(false); });
}

void DesktopDisplay::ShowFrame(bool whole) {
  // Held while the host copies the pixels, so that no frame is written into them meanwhile.
  const std::lock_guard lock(mutex_);
  if (at_home_) return;
  Rect area = std::exchange(changed_, {});
  if (!resized_frame_.GetSize().IsEmpty()) {
    if (resized_frame_.GetSize() != std::exchange(shown_size_, resized_frame_.GetSize()))
      SDL_SetWindowSize(window_, shown_size_.width, shown_size_.height);
    surface_ = TakeWindowSurface(window_);
    if (!surface_) return;
    Convert(resized_frame_.View(), resized_frame_.View().Bounds(), *surface_);
    resized_frame_ = Surface();
    whole = true;
  }
  if (!surface_) return;
  area = (whole ? Rect::At({}, shown_size_) : area).Intersection({0, 0, surface_->w, surface_->h});
  if (area.IsEmpty()) return;
  const SDL_Rect updated{area.x, area.y, area.width, area.height};
  SDL_UpdateWindowSurfaceRects(window_, &updated, 1);
}

std::u16string DesktopDisplay::ClipboardText() const {
  using namespace std::chrono_literals;
  const auto answer = std::make_shared<std::promise<std::u16string>>();
  auto text = answer->get_future();
  Post([answer] {
    const std::unique_ptr<char, decltype(&SDL_free)> utf8(SDL_GetClipboardText(), SDL_free);
    answer->set_value(FromDesktopText(utf8 ? utf8.get() : ""));
  });
  return text.wait_for(2s) == std::future_status::ready ? text.get() : u"";
}

bool DesktopDisplay::HasClipboardText() const {
  using namespace std::chrono_literals;
  const auto answer = std::make_shared<std::promise<bool>>();
  auto has = answer->get_future();
  Post([this, answer] { answer->set_value(holds_empty_text_ || SDL_HasClipboardText()); });
  return has.wait_for(2s) == std::future_status::ready && has.get();
}

}  // namespace

std::unique_ptr<ScreenDisplay> OpenDesktopDisplay(Size size, std::string& error) {
  auto display = std::make_unique<DesktopDisplay>();
  error = display->Open(size);
  return error.empty() ? std::move(display) : nullptr;
}

}  // namespace torvi::platform
