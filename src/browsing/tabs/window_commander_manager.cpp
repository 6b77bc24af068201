/*
 * Registers itself as the one receiver of the UrlHandOffList's questions and passes each to the
 * embedder: to the loading listener of the tab that the load belongs to, or to the hand-off
 * listener when there is no tab. Answers go back to the same list, matched by request id. It also
 * owns the commanders, and releasing one tears down its Tab first.
 */
#include "browsing/tabs/window_commander_manager.h"

#include "browsing/script_engine_memory.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "foundation/messages/message_handler.h"

namespace torvi {

WindowCommanderManager::WindowCommanderManager() {
  UrlHandOffList::Get().SetListener(this);
  SetWindowOfHandler([](const MessageHandler& handler) -> WindowCommander* {
    const Tab* window = handler.GetTab();
    return window ? &window->GetCommander() : nullptr;
  });
}

// The callbacks are detached before the commanders go, so that closing the tabs does not call back
// into a manager that is being destroyed.
WindowCommanderManager::~WindowCommanderManager() {
  UrlHandOffList::Get().SetListener(nullptr);
  SetWindowOfHandler(nullptr);
  // The qualifier is needed, since the member function of the same name would hide the free one.
  torvi::SetCertificateListener(nullptr);
  while (!commanders_.empty()) ReleaseWindowCommander(commanders_.back().get());
}

WindowCommander& WindowCommanderManager::CreateWindowCommander() {
  return *commanders_.emplace_back(std::make_unique<WindowCommander>());
}

void WindowCommanderManager::ReleaseWindowCommander(WindowCommander* commander) {
  if (commander) commander->OnUiWindowDestroyed();
  // Null matches no entry, so a null commander leaves the list as it is.
  std::erase_if(commanders_, [commander](const auto& each) { return each.get() == commander; });
  // What the closed window's scripts held may now go.
  if (ScriptEngineMemory* engine = ScriptEngineMemory::TryGet()) engine->CheckEngineMemory();
}

UiWindowListener& WindowCommanderManager::GetUiWindowListener() const { return ListenerOrDefault(ui_window_listener_); }
HandOffListener& WindowCommanderManager::GetHandOffListener() const { return ListenerOrDefault(hand_off_listener_); }
OutOfMemoryListener& WindowCommanderManager::GetOutOfMemoryListener() const {
  return ListenerOrDefault(out_of_memory_listener_);
}

void WindowCommanderManager::HandOffActivate(WideView user_name, WideView password, UrlId request_id) {
  UrlHandOffList::Get().Activate(user_name, password, request_id);
}

void WindowCommanderManager::HandOffCancel(UrlId request_id) { UrlHandOffList::Get().Cancel(request_id); }

bool WindowCommanderManager::OnAuthenticationRequired(const DialogRequest& request) {
  const Tab* window = request.handler ? request.handler->GetTab() : nullptr;
  return window ? window->GetLoadingListener().OnAuthenticationRequired(window->GetCommander(), request)
                : GetHandOffListener().OnAuthenticationRequired(request);
}

void WindowCommanderManager::OnHandOffChanged(UrlId request_id, HandOffState state) {
  GetHandOffListener().OnHandOffChanged(request_id, state);
}

}  // namespace torvi
