#pragma once

#include <functional>
#include <memory>

#include "embedding/api/core.h"
#include "embedding/core/core_thread.h"
#include "embedding/core/handle_table.h"
#include "foundation/singleton.h"

namespace torvi {

class DisplayWindow;
class DocumentTab;
class EngineHost;
class ScreenEntry;
class Tab;
class WindowCommander;
class ZupoWindowEntry;
struct InstanceServices;

/// What the user said to a request.
struct UserAnswer {
  ZupoAnswer answer = ZupoAnswer::Cancel;
  WideString text{};
  WideString password{};

  bool IsOk() const { return answer == ZupoAnswer::Ok; }
};

/// The running engine as the user interface has it: its tabs, its open questions and the way out for its events.
/// Core thread only.
class ZupoInstance : public Singleton<ZupoInstance> {
 public:
  using AnswerHandler = std::function<void(const UserAnswer&)>;

  /// Starts the engine; raises when that fails.
  ZupoInstance(ZupoEventCallback callback, const ZupoFontNames& fonts);
  ~ZupoInstance();

  /// False when the user interface refused.
  bool Raise(ZupoEventCode code, ZupoWindow window = {}, ZupoPayload payload = {});

  /// With a commander, for a window that the engine has asked for.
  ZupoWindowEntry& CreateWindowEntry(ScreenEntry& screen, WindowCommander* commander = nullptr);
  void DestroyWindowEntry(ZupoWindow window);
  const HandleTable<ZupoWindow, ZupoWindowEntry>& Windows() const { return windows_; }
  ZupoWindowEntry* FindWindowEntry(const WindowCommander* commander) const;
  // None for null, and for a window that is no tab's.
  ZupoWindow HandleOf(const WindowCommander* commander) const;
  ZupoWindow HandleOf(const DocumentTab* window) const;
  ZupoWindow HandleOf(const DisplayWindow& window) const;
  void ReformatAllWindows();
  InstanceServices& Services() const { return *services_; }

  /// The tab that shows the settings page.
  ZupoWindowEntry* CurrentWindow() const { return windows_.Find(current_window_); }
  void SetCurrentWindow(ZupoWindow window) { current_window_ = window; }

  /// `handler` runs once: with the user's answer, or with Cancel when the tab is closed first.
  ZupoRequest OpenRequest(ZupoWindow window, AnswerHandler handler);
  void Answer(ZupoRequest request, const UserAnswer& answer);
  void ShowDialog(ZupoWindow window, ZupoDialog dialog, AnswerHandler handler,
                  ZupoEventCode code = ZUPO_EVENT_DIALOG_REQUEST);

 private:
  /// Keeps the engine running.
  struct Engine {
    explicit Engine(const ZupoFontNames& fonts);
    ~Engine();
  };

  struct Request {
    ZupoRequest handle;
    ZupoWindow window;
    AnswerHandler handler;
  };

  ZupoEventCallback callback_;
  Engine engine_;
  HandleTable<ZupoRequest, Request> requests_;
  std::unique_ptr<EngineHost> host_;
  std::unique_ptr<InstanceServices> services_;
  HandleTable<ZupoWindow, ZupoWindowEntry> windows_;
  ZupoWindow current_window_{};
};

/// Raises an event if there is anybody to hear it.
bool RaiseEvent(ZupoEventCode code, ZupoWindow window = {}, ZupoPayload payload = {});

// The two ways of an operation that needs the engine. Without one, the work is not run.

template <class Function>
void PostToEngine(Posted operation, Function work) {
  CoreThread::Get().Post(operation, [work = std::move(work)]() mutable {
    if (ZupoInstance::TryGet()) work();
  });
}

template <class Function, class Result = std::invoke_result_t<Function>>
Result CallEngine(Awaited operation, Function work, Result fallback = {}) {
  return CoreThread::Get().Call(
      operation, [&] { return ZupoInstance::TryGet() ? work() : fallback; }, fallback);
}

}  // namespace torvi
