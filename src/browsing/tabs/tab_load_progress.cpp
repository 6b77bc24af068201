/*
 * Passes the URL layer's progress and security reports on to a tab, which is looked up from the
 * reporting handler on each call; a report whose handler leads to no tab is dropped.
 */
#include "browsing/tabs/tab_load_progress.h"

#include "browsing/document_manager.h"
#include "browsing/tab.h"

namespace torvi {
namespace {

// The handler's own tab wins; otherwise its owner is asked. Null when neither knows one.
Tab* TabOf(const MessageHandler& handler) {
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

void TabLoadProgress::OnLoadProgress(const MessageHandler& handler, ProgressKind kind, uint64_t number, WideView text) {
  Tab* tab = TabOf(handler);
  if (!tab) return;
  // The number counts only for these two kinds, and the flag tells sent bytes from received ones.
  // Neither has a row in kShownStates, so they leave the progress state alone.
  if (kind == ProgressKind::BytesSent || kind == ProgressKind::BytesReceived)
    tab->SetUploadProgress(static_cast<int64_t>(number), kind == ProgressKind::BytesSent, text);
  // A kind without a row falls through the loop and the tab keeps the state it showed.
  for (const auto& [shown_kind, state] : kShownStates)
    if (shown_kind == kind) tab->SetProgressState(state, text);
}

void TabLoadProgress::OnLoadSecurity(const MessageHandler& handler, bool from_inline_load,
                                     const SecurityInfo& security) {
  if (Tab* tab = TabOf(handler)) tab->SetSecurityState(security.level, from_inline_load, security.description);
}

}  // namespace torvi
