// What a frame does when it hears how its load is going.
#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/document_plugins.h"
#include "browsing/documents/interface_sound.h"
#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_manager.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/navigation/navigation_string_ids.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "forms/document_forms.h"
#include "foundation/core/status_condition.h"
#include "images/image_loader.h"
#include "network/url_errors.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/url_api.h"
#include "url/url_messages.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

void DocumentManager::HandleCallback(MessageId message, MessageParam par1, MessageParam par2) {
  FramesDocument* document = GetCurrentDocument();
  switch (message) {
    case MSG_HEADER_LOADED:
    case MSG_URL_DATA_REUSED:
    case MSG_URL_DATA_LOADED:
    case MSG_URL_LOADING_FAILED:
      if (DocumentPlugins* plugins = DocumentPlugins::TryGet())
        IgnoreStatus(static_cast<Status>(plugins->OnUrlEvent(message, par1)));
      [[fallthrough]];
    case MSG_URL_LOADING_DONE:
    case MSG_URL_NEXT_PART: return HandleLoadingMessage(message, par1, par2);
    case MSG_PROCESS_QUEUED_LOADING: return HandleQueuedLoadingMessage();
    case MSG_SHOW_FEED: return ShowFeed(static_cast<uint32_t>(par1));
    case MSG_SHOW_CONTENT: {
      if (load_state_ != LoadState::GivenToScript) return;
      // The other tabs learn that the address is visited, as they do when the content is shown at once.
      const Url url = loading_url_;
      const bool shown = ShowContentByType((par2 & kPluginContentBit) != 0);
      return TabManager::Get().BroadcastUrlVisited(url, shown ? &window_ : nullptr);
    }
    case MSG_MERGE_HISTORY: return MergeReplacedElements();
    case MSG_URL_REFRESH_IMAGE: return ImageLoader::ResetForUrl(par1);
    case MSG_INLINE_LOAD_TIMEOUT: return document ? document->GetInlineLoader().Abandon(par1) : void();
    case MSG_REFLOW: return document ? RecordStatusCondition(document->HandleReflowMessage()) : void();
    case MSG_STYLE_WAIT_TIMEOUT: return document ? document->GetInlineLoader().StopBlockingStyles() : void();
    case MSG_REFRESH: return OpenRefreshUrl(par1);
    case MSG_OPEN_DEFERRED_URL: return OpenDeferredUrl(par1, par2 != 0);
    case MSG_REDISPLAY_DOCUMENT: return ReshowDocument(false);
    // Not at once: the embedder destroys the tab, and this manager with it, while the message is still handled here.
    case MSG_CLOSE_WINDOW_REQUEST: PostDelayedMessage(window_.GetMessageHandler(), MSG_CLOSE_WINDOW); return;
    default: return;
  }
}

void DocumentManager::HandleLoadingMessage(MessageId message, UrlId url_id, MessageParam par2) {
  // A plug-in's script call runs the message loop from within. Of the messages that this brings, only those of data
  // would come again, so all wait their turn, behind those that already wait.
  if (deferring_ || handling_) return QueueLoadingMessage({message, url_id, par2});
  if (clearing_) return;

  const MessageHandlerRef alive(message_handler_.get());
  handling_ = true;
  const Status status = TrapFrame::Run([&] { DispatchLoadingMessage(message, url_id, par2); });
  RecordStatusCondition(status);
  if (!alive) return;
  handling_ = false;
  if (IsError(status)) StopLoading({.force_end = !frame_});
  if (!queued_messages_.empty()) PostDelayedMessage(message_handler_.get(), MSG_PROCESS_QUEUED_LOADING);
  if (message == MSG_URL_DATA_LOADED && window_.IsLoading()) window_.RefreshProgressFromUrl();
}

void DocumentManager::QueueLoadingMessage(const QueuedMessage& message) {
  deferring_ = true;
  const bool repeated = !queued_messages_.empty() && queued_messages_.back().message == message.message &&
                        queued_messages_.back().url_id == message.url_id &&
                        queued_messages_.back().par2 == message.par2;
  if (!repeated) queued_messages_.push_back(message);
}

/// One waiting message a turn; those that arrive meanwhile are queued behind the rest.
void DocumentManager::HandleQueuedLoadingMessage() {
  // Inside the handling of another message, the turn comes again when that one is done.
  if (handling_) return;
  deferring_ = false;
  if (queued_messages_.empty()) return;
  const QueuedMessage queued = queued_messages_.front();
  queued_messages_.pop_front();
  const MessageHandlerRef alive(message_handler_.get());
  HandleLoadingMessage(queued.message, queued.url_id, queued.par2);
  if (!alive || queued_messages_.empty()) return;
  deferring_ = true;
  RemoveDelayedMessage(message_handler_.get(), MSG_PROCESS_QUEUED_LOADING);
  PostDelayedMessage(message_handler_.get(), MSG_PROCESS_QUEUED_LOADING);
}

void DocumentManager::DispatchLoadingMessage(MessageId message, UrlId url_id, MessageParam par2) {
  if (load_state_ == LoadState::Idle || !IsLoadingUrl(url_id)) {
    if (FramesDocument* document = GetCurrentDocument()) document->GetLoadProgress().HandleDataMessage(message, url_id);
    return;
  }
  if (load_state_ == LoadState::BetweenParts) {
    if (message == MSG_URL_DATA_LOADED) return EndLastPart();
    // What follows a complete part ends whatever the document of that part still loads.
    if (FramesDocument* document = GetCurrentDocument()) document->GetLoadProgress().StopLoading({});
    SetLoadState(LoadState::Loading);
  }
  switch (message) {
    case MSG_URL_LOADING_DONE: return ActOnLoadedContent();
    case MSG_HEADER_LOADED: return HandleHeaderLoaded(true);
    case MSG_URL_DATA_REUSED: return HandleDataReused();
    case MSG_URL_NEXT_PART: return HandleNextPart(par2 != 0);
    case MSG_URL_LOADING_FAILED: return HandleLoadingFailed(static_cast<UrlError>(par2));
    default: return HandleDataLoaded();
  }
}

/// Between the parts of a multipart page, the end of the data says that the part shown was the last.
void DocumentManager::EndLastPart() {
  if (loading_url_.IsLoading()) return;
  SetLoadState(LoadState::DocumentLoading);
  if (!GetCurrentDocument() || GetCurrentDocument()->GetLoadProgress().IsFinishDone()) EndLoad();
}

void DocumentManager::HandleHeaderLoaded(bool header_flag) {
  if (!AwaitsContent() || !FollowRedirection()) return;
  window_.SetLoadingState(WindowLoadingState::BusyWithDocument);
  loading_url_.MarkAccessed(true);
  ApplyViewerDecision(ViewerManager::Get().GetActionForUrl(loading_url_), header_flag);
}

/// False when the address that the server names is not one that a server may send the user to.
bool DocumentManager::FollowRedirection() {
  const Url target = loading_url_.Final();
  if (target == loading_url_) return true;
  if (target.GetScheme() == SchemeType::Javascript || !MayAccess(target, loading_url_)) {
    PostNetworkMessage(target, GetLanguageString(kStringAddressRefused), false);
    loading_url_.StopLoading(message_handler_.get());
    loading_url_.Unload();
    ShowErrorPage(UrlError::RedirectRefused);
    return false;
  }
  if (!frame_) {
    if (target.GetScheme() == SchemeType::Https || loading_url_.GetScheme() == SchemeType::Https) {
      window_.SetSecurityState(SecurityLevel::Unknown, false);
    }
    window_.AddToGlobalHistory(loading_url_, {});
  }
  SetLoadingUrl(target);
  return true;
}

void DocumentManager::HandleDataLoaded() {
  if (recreate_document_ && load_state_ == LoadState::DocumentLoading) RecreateDocument();
  if (AwaitsContent()) HandleHeaderLoaded(false);
  if (load_state_ == LoadState::DocumentLoading) {
    if (const std::optional<UrlError> refusal = EmptyRefusal()) return ShowErrorPage(*refusal);
  }

  if (load_state_ == LoadState::DocumentLoading && GetCurrentDocument()) {
    GetCurrentDocument()->GetLoadProgress().HandleDataMessage(MSG_URL_DATA_LOADED, loading_url_.FinalId());
    ApplyWmlCardFlags();
  } else if (load_state_ == LoadState::HandledOutside && !loading_url_.IsLoading()) {
    ActOnLoadedContent();
  }
}

void DocumentManager::HandleNextPart(bool flag) {
  FramesDocument* document = GetCurrentDocument();
  // The page around a pushed picture stays; the picture in it takes each part in turn.
  if (document && document->GetUrl().IsImage()) {
    return document->GetLoadProgress().HandleDataMessage(MSG_URL_NEXT_PART, loading_url_.FinalId());
  }
  const LoadState entry = load_state_;
  if (entry != LoadState::DocumentLoading || !document) return;
  const UrlInUse part(loading_url_);
  SetLoadState(LoadState::BetweenParts);
  viewer_action_.reset();
  // The next part is shown in the same document, and its inlines are asked for again.
  if (!reload_state_set_ && !flag) SetReloadState(true);
  document->GetLoadProgress().HandleDataMessage(MSG_URL_NEXT_PART, loading_url_.FinalId());
  UpdateTitle();
}

void DocumentManager::HandleDataReused() {
  FramesDocument* document = GetCurrentDocument();
  const bool frameset_stands = AwaitsContent() && reload_state_set_ && document &&
                               document->GetFrameTree().IsFrameset() && document->GetLoadProgress().IsFinishDone() &&
                               document->GetUrl() == loading_url_;
  if (!frameset_stands) return HandleHeaderLoaded(true);
  // Each frame is reloaded where it is, rather than sent back to its first address.
  document->GetLoadProgress().HandleDataMessage(MSG_URL_DATA_REUSED, loading_url_.Id());
  SetLoadState(LoadState::DocumentLoading);
  document->UpdateSecurityState();
  EndLoad();
}

void DocumentManager::HandleLoadingFailed(UrlError error) {
  if (load_state_ == LoadState::GivenToUi) return;
  if (error == UrlError::ResetContent && GetCurrentDocument()) GetCurrentDocument()->GetForms().ResetFormByNumber(1);
  if (error == UrlError::ResetContent || error == UrlError::NothingToShow || error == UrlError::Silent) {
    if (load_state_ != LoadState::DocumentLoading) return EndLoadWithoutDocument();
    StopLoading({.finish_document = true});
    return ReportLoadEnded(false);
  }
  if (window_.GetType() == WindowType::Normal) PlayInterfaceSound(window_, DocStringPref::SoundFailure);

  const Url url = loading_url_.Final();
  const OfflineState offline = window_.IsOffline();
  if (error == UrlError::NetworkUnavailable &&
      (offline == OfflineState::Offline || offline == OfflineState::QuestionPending)) {
    EndLoadWithoutDocument();
    retry_url_ = url;
    return window_.AskGoOnline(url);
  }
  // A frame's failure is the frame's own: it shows its error page there, and the page around it loads on. Only the
  // top frame's failure ends the tab's load as failed, which the embedder may show in its own way.
  if (!frame_ && window_.ReportLoadingFailed(error, url)) {
    // The embedder may have opened something else instead.
    if (loading_url_.Final() == url && !url.IsLoading()) EndLoadWithoutDocument();
    return;
  }
  if (!FailedLoadBroughtData() || error == UrlError::AuthorizationFailed) {
    if (!AwaitsContent() || FollowRedirection()) ShowErrorPage(error);
    return;
  }
  PostNetworkMessage(url, ErrorText(error), true);
  if (load_state_ == LoadState::HandledOutside) return EndLoadWithoutDocument();
  HandleDataLoaded();
}

bool DocumentManager::FailedLoadBroughtData() const {
  // A load that was refused outright leaves the data of an earlier one in place; those did not arrive now.
  const Url url = loading_url_.Final();
  return url.GetContentSize() > 0 &&
         (load_state_ == LoadState::DocumentLoading || url.GetLoadStatus() == LoadStatus::Failed);
}

std::optional<UrlError> DocumentManager::EmptyRefusal() const {
  const Url url = loading_url_.Final();
  const SchemeType scheme = url.GetScheme();
  if ((scheme != SchemeType::Http && scheme != SchemeType::Https) || !url.IsLoaded() || url.GetContentSize() > 0)
    return std::nullopt;
  constexpr int kForbidden = 403, kNotFound = 404, kGone = 410;
  switch (url.HttpResponseCode()) {
    case kForbidden: return UrlError::AccessDenied;
    case kNotFound:
    case kGone: return UrlError::FileNotFound;
    default: return std::nullopt;
  }
}

void DocumentManager::ShowErrorPage(UrlError error) {
  // A document that was begun for the headers gives way to the page.
  if (load_state_ == LoadState::DocumentLoading) reuse_document_ = true;
  if (loading_url_.IsLoading()) return GiveUpLoad();
  loading_url_.ForceContentType(ContentType::Undetermined);
  UrlApi::WriteErrorPage(loading_url_, error, loading_url_);
  if (!loading_url_.IsLoaded()) return EndLoadWithoutDocument();
  error_page_shown_ = true;
  viewer_action_ = ViewerAction::Show;
  ShowContentByType(false);
}

void DocumentManager::ShowFeed(uint32_t feed_id) {
  Feed* feed = FeedManager::TryGet() ? FeedManager::Get().GetFeedById(feed_id) : nullptr;
  if (!feed) return;
  const Url page = UrlApi::GetNewUniqueUrl();
  if (IsOk(feed->WritePage(page))) OpenURL(page, {}, {.entered_by_user = true, .from_document = true});
}

}  // namespace torvi
