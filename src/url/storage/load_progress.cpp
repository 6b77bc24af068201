#include "url/storage/load_progress.h"

#include "browsing/document_manager.h"
#include "browsing/tab.h"
#include "foundation/messages/handler_ref_list.h"

namespace torvi {
namespace {

Tab* WindowOf(const MessageHandler& handler) {
  if (handler.GetTab()) return handler.GetTab();
  return handler.GetOwner() ? handler.GetOwner()->GetTab() : nullptr;
}

constexpr std::pair<ProgressKind, ProgressState> kShownStates[] = {
    {ProgressKind::LookingUpHost, ProgressState::LookingUpHost},
    {ProgressKind::Connecting, ProgressState::Connecting},
    {ProgressKind::WaitingForConnection, ProgressState::WaitingForConnection},
    {ProgressKind::HandshakeStarted, ProgressState::SettingUpSecureConnection},
    {ProgressKind::RequestQueued, ProgressState::RequestQueued},
    {ProgressKind::RequestSent, ProgressState::SendingRequest},
    {ProgressKind::UploadComplete, ProgressState::UploadFinished},
    {ProgressKind::WaitingForCredentials, ProgressState::WaitingForAuthentication},
};

}  // namespace

void ReportProgressToWindows(HandlerRefList& handlers, ProgressKind kind, uint64_t number, WideView text) {
  for (const HandlerRefEntry& entry : handlers.Entries()) {
    Tab* window = WindowOf(*entry.handler);
    if (!window) continue;
    if (kind == ProgressKind::BytesSent || kind == ProgressKind::BytesReceived)
      window->SetUploadProgress(static_cast<int64_t>(number), kind == ProgressKind::BytesSent, text);
    for (const auto& [shown_kind, state] : kShownStates)
      if (shown_kind == kind) window->SetProgressState(state, text);
  }
}

void ReportSecurityToWindows(HandlerRefList& handlers, const SecurityInfo& security) {
  for (const HandlerRefEntry& entry : handlers.Entries())
    if (Tab* window = WindowOf(*entry.handler))
      window->SetSecurityState(security.level, entry.kind_flag, security.description);
}

}  // namespace torvi
