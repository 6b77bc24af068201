/*
 * Runs the browser from its start to its exit code. AppWinMain first claims a named mutex; a start
 * that finds it taken sends its command line to the running main window and ends. The first one
 * opens the display, and AppObject starts the engine and the main window and runs the message
 * loop. Lines from later starts are posted to that loop, but one that comes before the main window
 * exists waits in an EarlyHandOver.
 */
#include "shell/app/app_object.h"

#include <cstdio>
#include <optional>

#include "embedding/api/core.h"
#include "foundation/memory/allocator.h"
#include "foundation/status.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/kernel/named_objects.h"
#include "platform/windows/copy_data.h"
#include "platform/windows/window_manager.h"
#include "shell/app/command_line.h"
#include "shell/device/device_link.h"
#include "shell/files/paths.h"
#include "shell/main_window/main_window.h"

namespace torvi {
namespace {

using platform::WindowManager;

constexpr std::string_view kMainWindowClass = "Torvi_MainWndClass";
constexpr std::string_view kExistMutex = "_TORVI9_EXIST_MUTEX_";
constexpr std::string_view kClosingMutex = "_TORVI9_EXE_CLOSING_MUTEX_";
constexpr std::string_view kBinaryLoadedEvent = "_TORVI9_BINARY_LOADED_EVENT_";
constexpr std::string_view kLoadingEndedEvent = "_TORVI9_EXE_LOADING_ENDED_EVENT_";

int Fail(const std::string& reason) {
  std::fprintf(stderr, "Torvi9: %s\n", reason.c_str());
  return 1;
}

bool IsDeviceWritable() {
  std::string probe = platform::ToHostPath(ToUtf8(CombinePath(kProgramDataFolder, u"probe")));
  return IsOk(platform::MakeUniqueHostFile(probe)) && IsOk(platform::DeleteHostPath(probe));
}

enum class Instance { First, HandedOver, Unreachable };

/// Another instance that is only starting, or is closing, is waited for.
Instance ClaimInstance(platform::NamedMutex& mutex, WideView command_line) {
  constexpr int kAttempts = 100;
  constexpr int kPauseMs = 100;
  // The first attempt does not wait and the other 99 allow 100 ms each, so a start gives up after
  // about 9.9 seconds, besides what the sending takes.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (mutex.Acquire(attempt == 0 ? 0 : kPauseMs)) return Instance::First;
    if (platform::SendCopyData(kMainWindowClass, command_line)) return Instance::HandedOver;
  }
  return Instance::Unreachable;
}

/// Runs on the core thread. What cannot wait is answered here, and the rest is posted to the main window.
bool UiPlatformEventCallback(const ZupoEvent& event) {
  WindowManager& windows = WindowManager::Get();
  switch (event.code) {
    case ZUPO_EVENT_CLIPBOARD_HAS_TEXT: return windows.HasClipboardText();
    case ZUPO_EVENT_CLIPBOARD_SET_TEXT: windows.SetClipboardText(event.Get<WideString>()); return true;
    case ZUPO_EVENT_CLIPBOARD_GET_TEXT: *event.Get<ZupoClipboardRequest>().text = windows.ClipboardText(); return true;
    case ZUPO_EVENT_SCHEME_REQUEST:
    case ZUPO_EVENT_INPUT_ACTION: return false;
    case ZUPO_EVENT_PHONE_LINK:
      // The link is parsed here because the core needs the answer now; the posted handler's result
      // could no longer reach it.
      if (!ParseDeviceLink(event.Get<WideString>())) return false;
      break;
    default: break;
  }
  // The event is copied, since the task runs after this call has returned, and the window is
  // looked up only then, as it may be gone.
  windows.Post([event] {
    if (MainWindow* window = MainWindow::TryGet()) window->HandlePlatformEvent(event);
  });
  return true;
}

/// The running browser: its screen, its engine and its main window, which end in the reverse order.
class AppObject {
 public:
  AppObject(platform::ScreenDisplay& display, Size screen) : windows_(display, screen) {}

  ~AppObject() {
    const platform::NamedMutex closing(kClosingMutex);
    // The receiver goes first, so that no further line is posted for the window; the window goes
    // before the engine is shut down.
    receiver_.reset();
    main_window_.reset();
    if (core_started_) ZupoShutdown();
  }

  Status Start(WideView command_line) {
    receiver_.emplace(
        kMainWindowClass,
        [this](WideString text) {
          if (!early_hand_over_.Offer(text)) return;
          // main_window_ needs no check here: Offer gives true only after Open(), which Start
          // calls once the window is made. A request to close has no such guard and may come
          // earlier.
          windows_.Post([this, text = std::move(text)] { main_window_->OpenCommandLine(text, /*handed_over=*/true); });
        },
        [this] {
          windows_.Post([this] {
            if (main_window_) main_window_->Close();
          });
        });
    RETURN_IF_ERROR(PlatformStartup());
    // Set before the instance is created, so that a failure there still leads to ZupoShutdown,
    // while a failed PlatformStartup does not.
    core_started_ = true;
    RETURN_IF_ERROR(ZupoCreateInstance(UiPlatformEventCallback));
    ZupoEnableAsync();
    return TrapFrame::Run([&] {
      main_window_ = std::make_unique<MainWindow>();
      // A later start that handed over its line while this one was starting has asked for a page in place of the
      // start page.
      const std::optional<WideString> early = early_hand_over_.Open();
      // The start page is held back only for an early line that asks for something; with no such
      // line, an empty one or "/la " it stays allowed.
      main_window_->OpenCommandLine(command_line, /*handed_over=*/false,
                                    !early || !EarlyHandOver::ReplacesStartPage(*early));
      if (early) main_window_->OpenCommandLine(*early, /*handed_over=*/true);
    });
  }

  int RunMessageLoop() { return windows_.Run(); }

 private:
  WindowManager windows_;
  bool core_started_ = false;
  std::unique_ptr<MainWindow> main_window_;
  EarlyHandOver early_hand_over_;
  std::optional<platform::CopyDataReceiver> receiver_;
};

}  // namespace

int AppWinMain(WideView command_line, const DisplayOpener& open_display) {
  const UnlimitedAllocationScope unlimited;
  if (!IsDeviceWritable()) return Fail("cannot write to the device's folder " + platform::DeviceRoot());

  platform::NamedEvent(kBinaryLoadedEvent).Set();
  platform::NamedMutex exists(kExistMutex);
  const Instance instance = ClaimInstance(exists, command_line);
  if (instance == Instance::HandedOver) return 0;
  if (instance == Instance::Unreachable) return Fail("the browser is running already, but does not answer");

  platform::NamedEvent loading_ended(kLoadingEndedEvent);
  const Size screen = platform::ConfiguredScreenSize();
  std::string error;
  const std::unique_ptr<platform::ScreenDisplay> display = open_display(screen, error);
  if (!display) {
    // Set on this path too, so that whoever waits for the end of loading is released when the
    // start fails.
    loading_ended.Set();
    return Fail("cannot open a display: " + error);
  }
  AppObject app(*display, screen);
  const Status status = app.Start(command_line);
  loading_ended.Set();
  if (IsError(status)) return Fail("Could not initialize Torvi (status " + std::to_string(status) + ")");
  return app.RunMessageLoop();
}

}  // namespace torvi
