/*
 * Keeps the list of windows and decides where a requested address opens: in a frame of a known
 * window, in a window found by name, or in a new one. OpenUrlInWindow picks the target and checks
 * that the source may navigate it; a target that passes goes to OpenInFrame, and the rest becomes
 * an OpenRequest. That request is opened at once, queued for the message loop, or left to the
 * embedder's answer, and ends in OpenInNewWindow. The embedder creates the window itself, so
 * opening one can fail and callers must expect null. Visited links, image settings and blinking
 * are passed on to the windows in the list.
 */
#include "browsing/tabs/tab_manager.h"

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/documents/document_origin.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "foundation/core/status_condition.h"
#include "foundation/strings/ascii.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "url/url_origin.h"

namespace torvi {
namespace {

constexpr uint32_t kToggleIntervalMs = 1000;
constexpr size_t kLongestStatusAddress = 4096;

// These names, and an empty one, pick a target by its place relative to the source and not by a
// name that some page gave it. OpenUrlInWindow therefore skips MayNavigate for them.
bool IsReservedTarget(WideView name) {
  return name.empty() || EqualsIgnoreCase(name, "_self") || EqualsIgnoreCase(name, "_parent") ||
         EqualsIgnoreCase(name, "_top") || EqualsIgnoreCase(name, "_blank");
}

/// A frame that is found by name belongs to its own site, and to that of the page that holds or opened it.
bool MayNavigate(const FramesDocument& source, const DocumentManager& target) {
  // When the target has no parent document, the address of the document that opened its window is
  // compared instead.
  const FramesDocument* holder = target.GetParentDocument();
  return AreRelatedDocuments(&source, target.GetCurrentDocument()) || AreRelatedDocuments(&source, holder) ||
         (!holder && TabManager::IsSameOrigin(source.GetUrl(), target.GetTab()->GetOpenerDocumentUrl()));
}

void OpenInFrame(DocumentManager& manager, const Url& url, const Url& referrer, const OpenUrlSettings& settings) {
  manager.SetOriginInfo(InfoOf(settings.script_context));
  // A script address needs a document to run in, so it is followed there; without one it takes the
  // same two ways as other addresses.
  if (url.GetScheme() == SchemeType::Javascript && manager.GetCurrentDocument()) {
    manager.GetCurrentDocument()->GetLinks().FollowUrl(url, referrer, {.report_errors = settings.report_errors},
                                                       settings.script_context, settings.disposition);
  } else if (settings.asynchronous) {
    // The message carries only the address id and the error flag. The address and its referrer
    // wait in the manager, so they must be stored before the message is posted. Tab::Stop cancels
    // a waiting load by clearing them.
    manager.SetDeferredUrl(url, referrer, {});
    PostDelayedMessage(manager.GetMessageHandler(), MSG_OPEN_DEFERRED_URL, url.Id(), settings.report_errors);
  } else {
    manager.GetTab()->OpenUrlInFrameOrNewWindow(url, referrer, manager.GetFrameId(), settings.report_errors,
                                                settings.disposition.in_background);
  }
}

void CopyDisplaySettings(const Tab& from, Tab& to) {
  to.SetDocumentMode(from.GetDocumentMode(), false);
  to.SetScale(from.GetScale());
  to.SetTextScale(from.GetTextScale());
  to.SetAutomaticLayoutMode(from.IsAutomaticLayoutMode());
  to.SetShowImages(from.GetImageMode());
}

}  // namespace

TabManager::TabManager() {
  MainMessageHandler()->SetCallBackList(this, 0, {MSG_OPEN_URL_IN_NEW_WINDOW, MSG_CLOSE_WINDOW});
  DocPrefs::Get().RegisterListener(this);
}

TabManager::~TabManager() {
  // Windows must go while the other members live. windows_ is declared first and would otherwise
  // be destroyed last, after toggle_timer_, which UnregisterToggleUser needs if a dying document
  // calls it.
  windows_.Clear();
  DocPrefs::Get().UnregisterListener(this);
}

Tab* TabManager::CreateWindow(DisplayWindow& platform_view, WindowCommander& commander) {
  Tab* window = nullptr;
  // If creating the tab fails, the trap turns this into a status, window stays null and the caller
  // gets null. The id is used up all the same: ids start at 1 and only rise, so one that a late
  // MSG_CLOSE_WINDOW carries cannot match a newer window.
  RecordStatusCondition(TrapFrame::Run(
      [&] { window = &windows_.Append(std::make_unique<Tab>(++last_window_id_, platform_view, commander)); }));
  return window;
}

void TabManager::DeleteWindow(Tab* window) {
  if (window) windows_.Remove(*window);
}

Tab* TabManager::FindWindowById(int id) const {
  const auto found = std::ranges::find(windows_, id, &Tab::GetId);
  return found == windows_.end() ? nullptr : &*found;
}

void TabManager::CloseAllWindows() {
  for (Tab& window : windows_) WindowCommanderManager::Get().GetUiWindowListener().CloseUiWindow(window.GetCommander());
}

Tab* TabManager::OpenUrlInNewWindow(Tab* opener, bool in_background, Size size, Point position) {
  WindowCommanderManager& commanders = WindowCommanderManager::Get();
  // The address is taken out of next_window_address_ and not just read, so it serves this one
  // request and does not stick to the next window.
  const UiWindowRequest request{opener ? &opener->GetCommander() : nullptr, std::exchange(next_window_address_, {}),
                                size, position, in_background};
  WindowCommander& commander = commanders.CreateWindowCommander();
  const Status status =
      TrapFrame::Run([&] { return commanders.GetUiWindowListener().CreateUiWindow(commander, request); });
  if (IsOk(status)) return commander.GetTab();
  RecordStatusCondition(status);
  // The commander was made before the embedder was asked, so a failed request has to give it back
  // here.
  commanders.ReleaseWindowCommander(&commander);
  return nullptr;
}

// Windows are searched in list order, each by its own name and then by the names of its frames,
// and the first match wins. frame_id is set on each path: to the frame found, or else to
// kTopFrameId. An empty name means the opener, or a new window if there is no opener and create is
// set.
Tab* TabManager::OpenUrlInNamedWindow(Tab* opener, WideView name, int& frame_id, bool create) {
  frame_id = kTopFrameId;
  if (name.empty()) return opener || !create ? opener : OpenUrlInNewWindow(nullptr);
  for (Tab& window : windows_) {
    if (window.GetName() == name) return &window;
    if (const auto found = window.GetCurrentDocument() ? window.GetCurrentDocument()->GetFrameTree().FindIdByName(name)
                                                       : std::nullopt) {
      frame_id = *found;
      return &window;
    }
  }
  // Tested only after the search, so a window or frame that already has the name is still used.
  // The preference merely keeps a new window from being opened for the opener's host.
  if (opener && DocPrefs::Get().Boolean(DocPref::IgnoreTarget, opener->GetCurrentUrl().UniHostName())) return opener;
  Tab* window = create ? OpenUrlInNewWindow(opener) : nullptr;
  if (window) {
    // With the name set, the next look-up finds this window instead of opening another.
    window->SetName(name);
    window->SetOpenerFrame(opener, kTopFrameId, false);
  }
  return window;
}

void TabManager::OpenUrlInWindow(const Url& url, Tab* source_window, FramesDocument* source,
                                 const OpenUrlSettings& settings) {
  if (source && settings.frame_id >= 0) {
    // An id that matches no frame leaves the source as the caller gave it.
    if (FramesDocument* frame = source->GetTopFrameDocument()->GetSubDocumentById(settings.frame_id)) source = frame;
  }
  const Url referrer = source ? source->GetUrl() : Url();
  const bool is_script = url.GetScheme() == SchemeType::Javascript;
  if (is_script && referrer.ContentContextId() != 0) return;
  const EsThreadInfo script = InfoOf(settings.script_context);

  Tab* window = source_window;
  int frame_id = settings.frame_id;
  WideString name = settings.target_name;
  // Hand-off addresses skip both the new-window wish and the search by name, and start from the
  // source window.
  if (DocumentManager::IsHandOffScheme(url)) {
    frame_id = std::max(frame_id, kTopFrameId);
  } else if (settings.disposition.new_window || script.wants_new_window) {
    // A null window leaves target null below, which leads to RequestNewWindow. The name is cleared
    // so that the new window is not given one.
    window = nullptr;
    name.clear();
  } else if (!name.empty()) {
    if (source) frame_id = source->GetLinks().ResolveFrameTarget(name);
    // The search passes false for create, so an unknown name gives null here and the new window is
    // opened through RequestNewWindow, where the pop-up preference applies. Creating it here would
    // bypass that.
    if (!name.empty()) window = OpenUrlInNamedWindow(source_window, name, frame_id, false);
  }
  DocumentManager* target =
      window && frame_id != kNewWindowFrameId ? window->GetDocumentManagerById(frame_id) : nullptr;
  // The test uses the link's original target name, as the local copy may have changed since. On
  // refusal the address still opens, but in a new window and without the name, which already
  // belongs to a frame that the source may not navigate.
  if (target && source && !IsReservedTarget(settings.target_name) && !MayNavigate(*source, *target)) {
    target = nullptr;
    name.clear();
  }
  // Whatever its link names, a script runs only among documents of its own origin.
  if (is_script && source && !(target && AreRelatedDocuments(source, target->GetCurrentDocument()))) {
    // This also applies when no target was found, so such a script goes to the source's own frame
    // and not to a new window.
    target = source->GetDocManager();
  }
  if (target) return OpenInFrame(*target, url, referrer, settings);
  RequestNewWindow({url, referrer, name, settings.disposition.in_background || script.wants_background,
                    settings.report_errors, source_window, source ? source->GetFrameId() : kTopFrameId},
                   settings);
}

/// A window that a page's target asked for without the user, held until the user lets it open.
class TabManager::DeferredOpenRequest final : public DeferredWindowOpen {
 public:
  explicit DeferredOpenRequest(OpenRequest request) : request_(std::move(request)) {}
  void Perform() override {
    // The exchange leaves an empty request without an opener, so a second Perform, or one after
    // Discard, does nothing. The same test covers an opener that was closed while the request was
    // held.
    if (request_.opener) Get().PostOpenRequest(std::exchange(request_, {}));
  }
  void Discard() override { request_ = {}; }

 private:
  OpenRequest request_;
};

void TabManager::RequestNewWindow(OpenRequest request, const OpenUrlSettings& settings) {
  // All three must hold: a script asked, the caller reported no gesture, and the script's thread
  // does not stem from a user's action. A plain link has no script context and so is not held.
  const bool unasked = settings.script_context && !settings.user_gesture && !InfoOf(settings.script_context).user_acted;
  // A window that no user asked for waits for the embedder only while the user has such pop-ups held.
  const bool held =
      unasked && ScriptPrefs::Get().Boolean(ScriptPref::IgnoreUnrequestedPopups, request.referrer.UniHostName());
  if (!held || !request.opener) return settings.asynchronous ? PostOpenRequest(request) : OpenInNewWindow(request);
  Tab& opener = *request.opener;
  // The answer may come after this call has returned, so the callback owns a copy of the request
  // and tests the weak opener again. Keep hands back an object that can open the window later,
  // Refuse drops the request, and the other answers post it.
  opener.GetListener().OnNewWindowRequest(
      opener.GetCommander(), {.address = request.url.UniName(NameForm::Display), .target_name = request.target_name},
      [request](NewWindowAnswer answer) mutable -> std::unique_ptr<DeferredWindowOpen> {
        if (answer == NewWindowAnswer::Keep) return std::make_unique<DeferredOpenRequest>(request);
        request.in_background = answer == NewWindowAnswer::OpenInBackground;
        if (answer != NewWindowAnswer::Refuse && request.opener) Get().PostOpenRequest(request);
        return nullptr;
      });
}

void TabManager::PostOpenRequest(OpenRequest request) {
  open_requests_.push_back(std::move(request));
  // One message stands for one queued request. If posting fails, the request just added is taken
  // off again; otherwise it would stay behind and be opened by the message of a later one.
  if (!PostDelayedMessage(MainMessageHandler(), MSG_OPEN_URL_IN_NEW_WINDOW)) open_requests_.pop_back();
}

void TabManager::OpenInNewWindow(const OpenRequest& request) {
  // The embedder may open the address in the opener instead, as if it were typed; so it learns only harmless ones.
  const SchemeType scheme = request.url.GetScheme();
  const bool from_web = scheme == SchemeType::Http || scheme == SchemeType::Https || scheme == SchemeType::Ftp;
  SetNextWindowAddress(from_web ? request.url.NameWithRelative() : "");
  Tab* window = OpenUrlInNewWindow(request.opener.get(), request.in_background);
  if (!window) return;
  if (request.opener) CopyDisplaySettings(*request.opener, *window);
  window->SetOpener(request.opener.get());
  // Passing true records the address of the opener's document now. MayNavigate later compares it
  // with a source that wants to navigate this window by name, even if the opener has moved on by
  // then.
  window->SetOpenerFrame(request.opener.get(), request.opener_frame_id, true);
  window->SetName(request.target_name);
  window->OpenResolvedUrl(request.url, request.referrer, kTopFrameId,
                          {.user_initiated = true, .report_errors = request.report_errors});
}

void TabManager::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (message == MSG_CLOSE_WINDOW) {
    if (Tab* window = FindWindowById(static_cast<int>(par1))) window->Close();
  } else if (!open_requests_.empty()) {
    // Copied and removed before opening, because opening calls out to the embedder: a message
    // handled meanwhile must find the next request at the front and not this one again.
    const OpenRequest request = open_requests_.front();
    open_requests_.pop_front();
    OpenInNewWindow(request);
  }
}

void TabManager::IntegerPrefChanged(PrefId pref, int value) {
  if (!(pref == DocPref::ShowImages)) return;
  for (Tab& window : windows_) window.SetShowImages(static_cast<ImageMode>(value));
}

void TabManager::SetNextWindowAddress(std::string_view text) { next_window_address_ = FromUtf8(text); }

void TabManager::SetStatusAddress(WideView text) { status_address_ = text.substr(0, kLongestStatusAddress); }

bool TabManager::IsSameOrigin(const Url& a, const Url& b) { return SameUrlOrigin(a, b) && AgreeOnFolderListing(a, b); }

// The excepted window is left out; with null, no window is.
void TabManager::BroadcastUrlVisited(const Url& url, const Tab* except) {
  for (Tab& window : windows_) {
    if (&window != except) window.UrlVisited(url);
  }
}

void TabManager::ReformatAll() {
  for (Tab& window : windows_) window.ReformatCurrentDocument();
}

void TabManager::ResumePendingLoads() {
  for (Tab& window : windows_) window.GetDocManager()->RetryAfterOnline();
}

void TabManager::RegisterToggleUser() {
  // Only the step from 0 to 1 starts the timer, and only the step back to 0 stops it. With two
  // users, the first to leave brings the count to 1 and blinking goes on. Calls must therefore
  // come in pairs.
  if (toggle_users_++ == 0) toggle_timer_.Start(kToggleIntervalMs);
}

void TabManager::UnregisterToggleUser() {
  if (--toggle_users_ == 0) toggle_timer_.Stop();
}

void TabManager::OnToggleTimer() {
  // Each tick starts the timer for the next one; without this line blinking would end after a
  // single change.
  toggle_timer_.Start(kToggleIntervalMs);
  toggle_phase_ = !toggle_phase_;
  for (Tab& window : windows_) {
    for (DocumentTreeIterator each = DocumentTreeIterator(window).IncludeStart(); each.Next();) {
      const FramesDocument& document = *each.GetDocument();
      if (document.HasBlinkingText() && document.GetHtmlDocument()) document.GetHtmlDocument()->Blink();
    }
  }
}

}  // namespace torvi
