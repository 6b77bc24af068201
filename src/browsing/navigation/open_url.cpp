// From a request to show an address in a frame to the start of its load.
#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/es_thread_info.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/navigation_string_ids.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "document/wml/wml_context.h"
#include "foundation/core/status_condition.h"
#include "foundation/services/system_info.h"
#include "network/url_errors.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/url_api.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

constexpr int kMaxFrameDepth = 100;

bool IsPrivilegedPage(const Url& url) {
  return url.GetScheme() == SchemeType::Internal && !url.IsInternalPage("blank");
}

bool MayOpenFiles(const Url& page) {
  return page.GetScheme() == SchemeType::File || page.IsInternalPage("drives") || page.IsInternalPage("cache") ||
         page.IsInternalPage("history");
}

}  // namespace

bool DocumentManager::IsHandOffScheme(const Url& url) {
  if (url.IsEmpty() || url.GetScheme() == SchemeType::Javascript) return false;
  return url.GetScheme() == SchemeType::Mailto || url.GetScheme() == SchemeType::Tel || !UrlApi::IsSchemeOfKind(url);
}

bool DocumentManager::IsUnrequestedHandOff(const Url& url) {
  return IsHandOffScheme(url) && IsUnrequestedScriptActivity();
}

bool DocumentManager::MayAccess(const Url& url, const Url& referrer) const {
  if (referrer.IsEmpty()) return true;
  if (url.GetScheme() == SchemeType::File) return MayOpenFiles(referrer);
  if (!IsPrivilegedPage(url) || IsPrivilegedPage(referrer)) return true;
  // The installed help links to the browser's own pages.
  return !frame_ && referrer.GetScheme() == SchemeType::File;
}

bool DocumentManager::IsRecursive(const Url& url) const {
  int depth = 0;
  for (const FramesDocument* outer = parent_document_; outer; outer = outer->GetParentDocument()) {
    if (outer->GetUrl() == url.Final() || ++depth > kMaxFrameDepth) return true;
  }
  return false;
}

void DocumentManager::OpenURL(const Url& address, const Url& referring_address, NavigationOptions options) {
  // The arguments may be members that change on the way.
  const Url url = address;
  const Url referrer = referring_address;
  if (clearing_ || IsUnrequestedHandOff(url)) return;
  if (!options.from_document) window_.SetWantsNewWmlContext(false);
  if (options.from_document && !options.entered_by_user && !deferred_url_.IsEmpty() && deferred_url_ != url) return;
  if (!options.entered_by_user && !options.trusted_source && !MayAccess(url, referrer)) {
    return PostNetworkMessage(url, GetLanguageString(kStringAddressRefused), false);
  }
  if (IsHandOffScheme(url)) return OpenForeignScheme(url, referrer, options);

  // A jump in the shown document that cannot be made now, as the frame is busy, loads the document's own address.
  bool jump_candidate = false;
  if (FramesDocument* document = GetCurrentDocument()) {
    if (url.HasRelativeName() && !options.reload) {
      if (JumpToFragment(url, false)) return;
      jump_candidate = url == document->GetDocumentUrl();
    }
    if (!options.from_document && document->GetLinks().NeedsLoad(url, options.reload)) {
      return document->GetLinks().FollowUrl(url, referrer, options);
    }
    if (url.IsEmpty() && !options.document_at_once) return EndLoad();
  }
  if (url.GetScheme() == SchemeType::Javascript) return OpenJavascriptUrlInEmptyFrame(url, referrer, options);
  if (!options.report_errors && IsRecursive(url)) return;
  if (HandOffTrustedProtocol(url)) return StopOtherLoad(url);

  // Once the load has begun, a failure on its way, such as memory running out, must not leave the frame waiting.
  const Status status = TrapFrame::Run([&] { StartLoad(url, referrer, options, jump_candidate); });
  if (IsError(status)) {
    GiveUpLoad();
    RaiseError(status);
  }
}

void DocumentManager::StartLoad(const Url& url, const Url& referrer, NavigationOptions options, bool jump_candidate) {
  BeginLoad(url, referrer, options);
  // The plug-ins of the page that the jump was meant for hear of it as of a jump that was made.
  if (FramesDocument* document = jump_candidate ? GetCurrentDocument() : nullptr) document->NotifyPlugins();
  if (url.IsEmpty()) {
    SetLoadState(LoadState::DocumentLoading);
    return CreateDocument(DocumentRole::ScriptRuntime);
  }
  RequestLoadingUrl({.from_history = options.from_history,
                     .policy = ChooseReloadPolicy(url, options, jump_candidate),
                     .report_errors = options.report_errors});
  if (options.document_at_once) {
    CreateDocument(DocumentRole::ScriptRuntime);
    reuse_document_ = true;
  } else if (frame_ && url.IsInternalPage("blank") && loading_url_.GetLoadStatus() == LoadStatus::Loaded) {
    // A frame's blank page is there at once: the script that made the frame goes on to use its document.
    ShowBlankPageAtOnce();
  }
}

void DocumentManager::ShowBlankPageAtOnce() {
  const UrlId id = loading_url_.FinalId();
  for (const MessageId message : {MSG_HEADER_LOADED, MSG_URL_DATA_LOADED}) {
    RemoveDelayedMessage(message_handler_.get(), message, id);
  }
  HandleLoadingMessage(MSG_URL_DATA_LOADED, id, 0);
}

void DocumentManager::BeginLoad(const Url& url, const Url& referrer, NavigationOptions options) {
  const NetworkPref expiry = options.from_history ? NetworkPref::CheckExpiryHistory : NetworkPref::CheckExpiryLoad;
  expiry_setting_ =
      options.user_initiated ? static_cast<ExpirySetting>(NetworkPrefs::Get().Integer(expiry)) : ExpirySetting::Never;

  loading_url_.StopLoading(message_handler_.get());
  SetRefreshTimer(0, 0);
  deferred_url_ = retry_url_ = {};
  viewer_action_.reset();
  history_direction_ = HistoryDirection::None;
  error_page_shown_ = reuse_document_ = false;
  entered_by_user_ = options.entered_by_user;
  SetReloadState(options.reload);
  referrer_ = referrer;
  send_referrer_ = options.reload && current_ ? current_->send_referrer
                                              : !wml_context_ || wml_context_->HasFlag(WmlCardFlag::SendReferrer);
  SetLoadState(LoadState::Loading);
  SetLoadingUrl(url);

  window_.MarkCurrentUrlAccessed(url);
  if (!frame_ && history_.IsEmpty()) {
    window_.GetLoadingListener().OnAddressChanged(window_.GetCommander(), url.UniNameWithRelative(NameForm::Display));
  }
  window_.OnLoadingStarted({.reset_progress = true, .reset_security = !frame_});
  window_.SetLoadingState(WindowLoadingState::BusyWithDocument);
}

ReloadPolicy DocumentManager::ChooseReloadPolicy(const Url& url, NavigationOptions options, bool jump_candidate) const {
  // What the window's load has already brought, the document that a jump was meant for, or what no user asked for, is
  // taken as stored, unless those data may not be shown again unchecked.
  if ((url.IsLoaded() && window_.IsInRequestedSet(url)) || jump_candidate || !options.user_initiated) {
    if (url.MustRevalidate()) return ReloadPolicy::Conditional;
    if (!url.IsLoaded()) return ReloadPolicy::CheckExpiry;
    return options.user_initiated || !options.reload ? ReloadPolicy::UseStored : ReloadPolicy::LoadAnew;
  }
  if (reload_.reloading) return reload_.conditional ? ReloadPolicy::Conditional : ReloadPolicy::LoadAnew;
  return ReloadPolicy::CheckExpiry;
}

void DocumentManager::RequestLoadingUrl(const LoadOptions& options) {
  // What an earlier load of the address had left to say must not pass for the answer to this one.
  for (const MessageId message : {MSG_HEADER_LOADED, MSG_URL_DATA_LOADED}) {
    RemoveDelayedMessage(message_handler_.get(), message, loading_url_.FinalId());
  }
  if (FramesDocument* document = GetCurrentDocument();
      document && document->GetUrl() == loading_url_.Final() && document->GetLogicalDocument()) {
    document->GetLoadProgress().StopLoading({});
  }
  if (loading_url_.Load(message_handler_.get(), send_referrer_ ? referrer_ : Url(), options)) {
    window_.AddToRequestedSet(loading_url_);
    held_url_.Set(loading_url_);
  }
}

void DocumentManager::StopOtherLoad(const Url& url) {
  // Only a frame that still waits for the answer of another address gives it up; a page already on its way stays.
  if (!AwaitsContent() || loading_url_.IsEmpty()) return;
  const bool same_fragment = loading_url_.HasRelativeName() == url.HasRelativeName() &&
                             (!url.HasRelativeName() || loading_url_.RelativeName() == url.RelativeName());
  if (loading_url_ == url && same_fragment) return;
  StopLoading();
}

void DocumentManager::OpenForeignScheme(const Url& url, const Url& referrer, NavigationOptions options) {
  // An address handed to another program ends the load of another address, as one that the frame loads would.
  if (HandOffTrustedProtocol(url)) return StopOtherLoad(url);
  if (url.GetScheme() == SchemeType::Mailto) {
    window_.ReportUrlShown(url);
    return StopOtherLoad(url);
  }
  if (url.GetScheme() == SchemeType::Gopher || url.GetScheme() == SchemeType::Wais) {
    StopOtherLoad(url);
    return ReportUnopenable(url, options, kStringProtocolUnsupported);
  }
  if (window_.GetListener().OnExternalAddress(window_.GetCommander(), url.UniNameWithRelative()))
    return StopOtherLoad(url);
  if (!options.entered_by_user && !options.report_errors) {
    StopOtherLoad(url);
    return PostNetworkMessage(url, GetLanguageString(kStringUnknownScheme), true);
  }
  BeginLoad(url, referrer, options);
  // Posted like any failure, as the document that is about to be replaced may be the caller.
  PostDelayedMessage(message_handler_.get(), MSG_URL_LOADING_FAILED, url.Id(),
                     static_cast<MessageParam>(UrlError::UnknownScheme));
}

void DocumentManager::ReportUnopenable(const Url& url, NavigationOptions options, StringId message) const {
  if (!options.entered_by_user && !options.report_errors)
    return PostNetworkMessage(url, GetLanguageString(message), true);
  window_.GetLoadingListener().OnLoadingFailed(window_.GetCommander(), static_cast<uint32_t>(message),
                                               url.UniName(NameForm::Display));
}

void DocumentManager::OpenJavascriptUrlInEmptyFrame(const Url& url, const Url& referrer, NavigationOptions options) {
  // With scripting off, a script address is one that nothing takes. It is not offered to the embedder as other such
  // addresses are, since whatever took it could run the script that the user does not want run; and as the page of
  // a script address is what its script writes, the failure is reported rather than shown as a page.
  if (!ScriptPrefs::Get().Boolean(ScriptPref::Scripting, referrer.UniHostName()))
    return ReportUnopenable(url, options, kStringUnknownScheme);
  if (GetCurrentDocument()) return;
  if (!loading_url_.IsEmpty() && !loading_url_.IsSameOrigin(referrer)) return;
  BeginLoad(url, referrer, options);
  SetLoadState(LoadState::DocumentLoading);
  CreateDocument(DocumentRole::ScriptRuntime);
  if (FramesDocument* document = GetCurrentDocument()) {
    RecordStatusCondition(document->GetScripts().ExecuteJavascriptUrl(
        url, {.user_action = options.reload, .force_utf8 = options.entered_by_user}));
  }
}

bool DocumentManager::HandOffTrustedProtocol(const Url& url) {
  if (url.IsEmpty() || url.GetScheme() == SchemeType::Mailto) return false;
  const TrustedProtocol* trusted = DocPrefs::Get().FindTrustedProtocol(FromLatin1(url.SchemeName()));
  using enum TrustedProtocol::Mode;
  if (!trusted || (trusted->mode != HandToDevice && trusted->mode != HandToApplication)) return false;
  const WideString address = url.UniNameWithRelative();
  const bool has_application = trusted->mode == HandToApplication && !trusted->application.empty();
  const Status status = has_application ? SystemInfo::ExecuteApplication(trusted->application, address)
                                        : SystemInfo::ExecuteApplication(address);
  return IsOk(status);
}

bool DocumentManager::JumpToFragment(const Url& address, bool keep_entry) {
  const Url url = address;
  FramesDocument* document = GetCurrentDocument();
  if (!document || url != document->GetDocumentUrl()) return false;
  // A link to a bare "#" moves to the top of the page whatever else the frame is doing.
  const bool bare = url.RelativeName().empty();
  if (!bare &&
      (!deferred_url_.IsEmpty() || (load_state_ != LoadState::Idle && load_state_ != LoadState::DocumentLoading)))
    return false;

  if (load_state_ == LoadState::Idle && !keep_entry) {
    document->GetViewPosition().SaveViewState();
    auto step = std::make_unique<HistoryElement>(url, *document, window_.NewHistoryNumber());
    step->referrer = current_->referrer;
    step->send_referrer = current_->send_referrer;
    step->title = current_->title;
    step->SetWmlContext(current_->wml_context.get());
    current_ = &InsertHistoryElement(std::move(step));
    window_.ApplyHistoryLimit();
  }
  document->SetUrl(url);
  const bool at_rest = !window_.IsLoading();
  if (at_rest) {
    window_.OnLoadingStarted();
    window_.OnLoadingFinished();
    url.MarkAccessed(true);
  }
  document->NotifyPlugins();
  IgnoreStatus(document->ScrollToFragment(url.RelativeName()));
  if (at_rest) TabManager::Get().BroadcastUrlVisited(url, nullptr);
  return true;
}

void DocumentManager::Reload(ReloadOptions options) {
  if (clearing_ || !window_.TestFlags(WindowCapability::Reload)) return;
  window_.SetScriptStatus(std::nullopt);
  window_.SetDefaultStatus(std::nullopt);
  StopLoading();
  if (!current_) return;
  deferred_url_ = {};
  SetReloadState(true);
  reload_ = {.reloading = true,
             .conditional = options.conditional,
             .user_reload = true,
             .reload_inlines = options.reload_inlines};
  replace_current_ = true;
  OpenURL(current_->url, current_->referrer,
          {.user_initiated = true,
           .reload = true,
           .report_errors = true,
           .entered_by_user = options.entered_by_user,
           .trusted_source = true});
}

void DocumentManager::SetDeferredUrl(const Url& url, const Url& referrer, NavigationOptions options) {
  entered_by_user_ = options.entered_by_user;
  const bool only_a_jump = url == loading_url_ && url.HasRelativeName();
  if ((only_a_jump && !deferred_url_.IsEmpty()) || IsUnrequestedHandOff(url)) return;
  deferred_url_ = url;
  deferred_referrer_ = referrer;
  deferred_reload_ = options.reload;
}

void DocumentManager::OpenUrlLater(const Url& url, const Url& referrer, bool reload) {
  SetDeferredUrl(url, referrer, {.reload = reload});
  PostDelayedMessage(GetMessageHandler(), MSG_OPEN_DEFERRED_URL, url.Id(), true);
}

void DocumentManager::OpenDeferredUrl(UrlId url_id, bool report_errors) {
  if (deferred_url_.IsEmpty() || url_id != deferred_url_.Id()) return;
  const Url url = std::exchange(deferred_url_, {});
  const Url referrer = deferred_referrer_.IsEmpty() ? loading_url_ : std::exchange(deferred_referrer_, {});
  replace_current_ = deferred_reload_;
  OpenURL(url, referrer,
          {.user_initiated = url != referrer || !url.HasRelativeName(),
           .reload = deferred_reload_,
           .report_errors = report_errors});
}

void DocumentManager::SetRefreshTimer(UrlId target, int delay_ms) {
  if (target == refresh_target_) return;
  if (refresh_target_) RemoveDelayedMessage(message_handler_.get(), MSG_REFRESH, refresh_target_, GetFrameId());
  refresh_target_ = target;
  if (target) PostDelayedMessage(message_handler_.get(), MSG_REFRESH, target, GetFrameId(), std::max(delay_ms, 0));
}

void DocumentManager::OpenRefreshUrl(UrlId target) {
  if (target != refresh_target_) return;
  refresh_target_ = 0;
  const FramesDocument* document = GetCurrentDocument();
  const Url url = document ? document->GetUrlForRepresentation(target) : Url();
  if (url.IsEmpty() || AwaitsContent()) return;
  const bool same_address = url == document->GetDocumentUrl();
  const bool agreed = window_.GetListener().MayRefresh(window_.GetCommander(), url.Final().UniName(NameForm::Display));
  if (same_address && !agreed) return;
  if (url.GetScheme() == SchemeType::Http || url.GetScheme() == SchemeType::Https) url.SetHttpMethod(HttpMethod::Get);
  if (same_address) {
    SetReloadState(true);
    reload_ = {.reloading = true, .conditional = false, .user_reload = true};
  }
  OpenURL(url, document->GetUrl(), {.user_initiated = true, .reload = same_address});
}

void DocumentManager::RetryAfterOnline() {
  const Url url = std::exchange(retry_url_, {});
  if (!url.IsEmpty() && window_.IsOffline() == OfflineState::Online) {
    OpenURL(url, referrer_, {.user_initiated = true, .trusted_source = true});
  }
  if (FramesDocument* document = GetCurrentDocument()) document->ResumeOfflineLoads();
}

}  // namespace torvi
