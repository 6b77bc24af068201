/*
 * Holds the life of the engine and the tables of its tabs and open requests. Events leave through
 * Raise, and a request's answer comes back through Answer, which looks the handler up by handle.
 * Closing a tab first cancels its requests, then removes its entry. Member order matters: the
 * engine is started before the host, services and windows exist, and stopped after they are gone.
 */
#include "embedding/core/zupo_instance.h"

#include <algorithm>

#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "embedding/core/engine_host.h"
#include "embedding/module_table.h"
#include "embedding/services/instance_services.h"
#include "embedding/tabs/window_entry.h"
#include "foundation/memory/allocator.h"
#include "prefs/prefs_manager.h"

namespace torvi {

ZupoInstance::Engine::Engine(const ZupoFontNames& fonts) {
  EngineStartupParameters parameters;
  // The leading faces go into `default_faces` and the last one becomes `default_face`, so `fonts`
  // needs at least as many entries as that array.
  std::copy_n(fonts.begin(), parameters.default_faces.size(), parameters.default_faces.begin());
  parameters.default_face = fonts.back();
  // When this raises, the constructor hasn't finished and ~Engine doesn't run. An engine that was
  // already running, which also makes StartEngine fail, is thus left alone.
  RaiseIfError(StartEngine(std::move(parameters)));
}

ZupoInstance::Engine::~Engine() { StopEngine(); }

ZupoInstance::ZupoInstance(ZupoEventCallback callback, const ZupoFontNames& fonts)
    : callback_(std::move(callback)),
      engine_(fonts),
      host_(std::make_unique<EngineHost>(*this)),
      services_(std::make_unique<InstanceServices>()) {}

ZupoInstance::~ZupoInstance() {
  const UnlimitedAllocationScope unlimited;
  // From here Raise returns false, so closing the tabs sends no more events, and a dialog opened
  // meanwhile is cancelled at once.
  callback_ = nullptr;
  while (windows_.begin() != windows_.end()) DestroyWindowEntry(windows_.begin()->first);
  // The engine is stopped only after this body, when the members are destroyed, so the preferences
  // can still be written here.
  IgnoreStatus(TrapFrame::Run([] { return PrefsManager::Get().Commit(); }));
}

bool ZupoInstance::Raise(ZupoEventCode code, ZupoWindow window, ZupoPayload payload) {
  // The user interface must not lose an event because a page has used up the engine's memory.
  const UnlimitedAllocationScope unlimited;
  return callback_ && callback_({code, window, std::move(payload)});
}

bool RaiseEvent(ZupoEventCode code, ZupoWindow window, ZupoPayload payload) {
  ZupoInstance* const instance = ZupoInstance::TryGet();
  return instance && instance->Raise(code, window, std::move(payload));
}

ZupoWindowEntry& ZupoInstance::CreateWindowEntry(ScreenEntry& screen, WindowCommander* commander) {
  const auto handle = NewHandle<ZupoWindow>();
  return windows_.Add(handle, std::make_unique<ZupoWindowEntry>(handle, screen, commander));
}

void ZupoInstance::DestroyWindowEntry(ZupoWindow window) {
  if (!windows_.Find(window)) return;
  const UnlimitedAllocationScope unlimited;
  // Searches afresh each time because a handler may open or close other requests. Answer takes the
  // request out before running its handler, so a handler that fails can't make this loop repeat
  // it.
  while (const Request* open = requests_.FindIf([&](const Request& request) { return request.window == window; }))
    IgnoreStatus(TrapFrame::Run([&] { Answer(open->handle, {}); }));
  windows_.Take(window);
}

ZupoWindowEntry* ZupoInstance::FindWindowEntry(const WindowCommander* commander) const {
  return windows_.FindIf([&](ZupoWindowEntry& entry) { return &entry.Commander() == commander; });
}

ZupoWindow ZupoInstance::HandleOf(const WindowCommander* commander) const {
  const ZupoWindowEntry* const entry = FindWindowEntry(commander);
  return entry ? entry->Handle() : ZupoWindow::None;
}

ZupoWindow ZupoInstance::HandleOf(const DocumentTab* window) const {
  // Without the null check, a null `window` would match a commander whose GetTab() is null.
  const auto* const found =
      window ? windows_.FindIf([&](ZupoWindowEntry& entry) { return entry.Commander().GetTab() == window; }) : nullptr;
  return found ? found->Handle() : ZupoWindow::None;
}

ZupoWindow ZupoInstance::HandleOf(const DisplayWindow& window) const {
  const auto* const found = windows_.FindIf([&](ZupoWindowEntry& entry) { return &entry.PlatformWindow() == &window; });
  return found ? found->Handle() : ZupoWindow::None;
}

void ZupoInstance::ReformatAllWindows() {
  for (const auto& [handle, entry] : windows_) entry->GetTab().ReformatCurrentDocument();
}

ZupoRequest ZupoInstance::OpenRequest(ZupoWindow window, AnswerHandler handler) {
  const auto handle = NewHandle<ZupoRequest>();
  requests_.Add(handle, std::make_unique<Request>(handle, window, std::move(handler)));
  return handle;
}

void ZupoInstance::Answer(ZupoRequest request, const UserAnswer& answer) {
  // Taken out before the handler runs, so a second answer to the same handle finds nothing.
  if (const auto open = requests_.Take(request)) open->handler(answer);
}

void ZupoInstance::ShowDialog(ZupoWindow window, ZupoDialog dialog, AnswerHandler handler, ZupoEventCode code) {
  // The handle is kept apart because `dialog` is moved away before the refusal is known.
  const ZupoRequest request = dialog.request = OpenRequest(window, std::move(handler));
  if (!Raise(code, window, std::move(dialog))) Answer(request, {});
}

}  // namespace torvi
