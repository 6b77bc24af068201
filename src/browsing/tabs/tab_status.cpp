// What the user interface shows about a tab: progress, title, icon, security, status line and pointer.
#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/inline_load.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/navigation/navigation_string_ids.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "browsing/tabs/window_commander.h"
#include "display/view_scroller.h"
#include "display/views/display_window.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "images/image_loader.h"
#include "network/network_manager.h"
#include "network/url_errors.h"
#include "prefs/language/language_manager.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

constexpr size_t kLongestReportedTitle = 127;
constexpr size_t kLongestProgressText = 200;
constexpr WideView kEllipsis = u"...";

bool HasProgressText(ProgressState state) {
  return state != ProgressState::None && state != ProgressState::HostFound && state != ProgressState::UploadFinished;
}

/// The language file has a text for most states, under consecutive ids. A load waiting for a connection also tells
/// how many are open, which is what it waits on.
WideString ProgressText(ProgressState state, WideView detail) {
  const StringId id{static_cast<uint32_t>(kStringFirstProgressState) + static_cast<uint32_t>(state) - 1};
  const WideString text = state == ProgressState::WaitingForConnection
                              ? Format(GetLanguageString(id), detail, NetworkManager::Get().CountOpenSockets())
                              : Format(GetLanguageString(id), detail);
  return text.substr(0, kLongestProgressText);
}

LoadResult ResultOf(const DocumentManager& manager) {
  const LoadStatus status = manager.GetLoadingUrl().GetLoadStatus();
  if (manager.IsErrorPageShown() || status == LoadStatus::Failed) return LoadResult::Failed;
  return status == LoadStatus::Loaded ? LoadResult::Success : LoadResult::Unknown;
}

SecurityMode ModeOf(SecurityLevel level) {
  return level == SecurityLevel::Unknown ? SecurityMode::Unknown : static_cast<SecurityMode>(level);
}

}  // namespace

bool Tab::IsLoading() const { return loading_ && !doc_manager_->IsCurrentDocumentLoaded(); }

void Tab::OnLoadingStarted(LoadingStart start) {
  if (start.reset_security) {
    SetSecurityState(SecurityLevel::Unknown, false);
    requested_urls_.clear();
  }
  if (std::exchange(loading_, true)) return;
  if (start.reset_progress) ResetProgress();
  PostDelayedMessage(message_handler_.get(), MSG_LOADING_STARTED);
}

void Tab::OnLoadingFinished() {
  SetLoadingState(WindowLoadingState::Idle);
  if (!std::exchange(loading_, false)) return;
  requested_urls_.clear();
  PostDelayedMessage(message_handler_.get(), MSG_LOADING_FINISHED, static_cast<MessageParam>(ResultOf(*doc_manager_)));
}

void Tab::OnLoadingFinishedMessage(LoadResult result) {
  ScrollerOf(*paint_device_).UpdateScrollbars();
  GetListener().OnViewUpdated(commander_, *doc_manager_);
  if (commander_.GetStyleSheetSet(0)) commander_.GetDocumentInfoListener().OnStyleSheetSetsAvailable(commander_);
  if (commander_.GetLinkElementCount() > 0) commander_.GetDocumentInfoListener().OnLinkElementsAvailable(commander_);
  GetLoadingListener().OnLoadingFinished(commander_, result);
}

void Tab::SetLoadingState(WindowLoadingState state) {
  loading_state_ = state;
  SetCursor(GetDefaultCursor(), false);
}

void Tab::SetProgressState(ProgressState state, WideView text) {
  if (std::exchange(progress_state_, state) == state && text.empty()) return;
  if (HasProgressText(state)) {
    WideString status = ProgressText(state, text);
    if (status == progress_.status_text) return;
    progress_.status_text = std::move(status);
  } else {
    // A state with nothing to tell ends what the status line told, a script's text included.
    ClearStatusText();
    progress_.status_text.clear();
  }

  const bool was_uploading = progress_.uploading;
  if (state == ProgressState::Uploading) progress_.uploading = true;
  if (progress_.uploading && !was_uploading) GetLoadingListener().OnUploadStarted(commander_);
  ReportProgress();
  if (state == ProgressState::UploadFinished && std::exchange(progress_.uploading, false)) {
    GetLoadingListener().OnUploadFinished(commander_);
  }
}

void Tab::SetUploadProgress(int64_t bytes, bool is_upload, WideView text) {
  transferred_bytes_ += bytes;
  progress_.loaded_bytes = transferred_bytes_;
  if (is_upload && progress_.uploading) ReportProgress();
  SetProgressState(is_upload ? ProgressState::Uploading : ProgressState::Receiving, text);
}

void Tab::SetProgressCounts(int loaded_inlines, int total_inlines) {
  progress_.loaded_inlines = loaded_inlines;
  progress_.total_inlines = total_inlines;
  ReportProgress();
}

void Tab::RefreshProgressFromUrl() {
  progress_.total_bytes = static_cast<int64_t>(doc_manager_->GetLoadingUrl().ContentLength().value_or(0));
  progress_.loaded_bytes = transferred_bytes_;
  ReportProgress();
}

void Tab::ResetProgress() {
  transferred_bytes_ = 0;
  progress_ = {};
  SetProgressState(ProgressState::None);
}

void Tab::ReportProgress() {
  if (!loading_) return;
  const LoadState state = doc_manager_->GetLoadState();
  FramesDocument* document = GetCurrentDocument();
  if (document && !progress_.uploading && (state == LoadState::Idle || state == LoadState::DocumentLoading)) {
    InlineCounts totals;
    document->GetInlineLoader().AddProgressTotals(totals);
    progress_.loaded_inlines = totals.finished;
    progress_.total_inlines = totals.started;
    progress_.loaded_bytes = totals.loaded_bytes;
    progress_.total_bytes = totals.expected_bytes;
  }
  // Progress is only shown: a report that fails for memory must not stop the load whose step it reports.
  RecordStatusCondition(TrapFrame::Run([&] { GetLoadingListener().OnLoadingProgress(commander_, progress_); }));
}

bool Tab::IsInRequestedSet(const Url& url) const { return requested_urls_.contains(url.Id()); }

void Tab::AddToRequestedSet(const Url& url) {
  if (loading_) requested_urls_.insert(url.Id());
}

bool Tab::ReportLoadingFailed(UrlError error, const Url& url) {
  return GetLoadingListener().OnLoadingFailed(commander_, static_cast<uint32_t>(ErrorCodeToStringId(error)),
                                              url.UniName(NameForm::Display));
}

// Title and icon.

void Tab::SetWindowTitle(WideView text, bool force) {
  const WideView trimmed = StripSpace(text).empty() ? kEllipsis : StripSpace(text);
  if (trimmed == title_ && !force) return;
  if (trimmed != title_) {
    if (!force) SetDefaultStatus(std::nullopt);
    title_ = trimmed;
    // A page that could not be shown is kept under its address: the error page's title would name them all alike.
    if (const FramesDocument* document = GetCurrentDocument())
      AddToGlobalHistory(document->GetUrl(), doc_manager_->IsErrorPageShown()
                                                 ? document->GetUrl().UniName(NameForm::Display)
                                                 : WideString(title_));
  }
  const bool fits = title_.size() <= kLongestReportedTitle;
  GetListener().OnTitleChanged(
      commander_,
      fits ? title_ : Concat(WideView(title_).substr(0, kLongestReportedTitle - kEllipsis.size()), kEllipsis));
}

void Tab::NotifyElementLeft(HtmlElement& element) {
  GetListener().OnElementLeft(commander_, element);
  ContextMenuTarget& menu = TabManager::Get().GetContextMenuTarget();
  if (menu.element == &element || menu.image_element == &element) menu = {};
}

void Tab::UpdateTitle(bool deferred) {
  if (!deferred) return doc_manager_->UpdateTitle();
  if (!title_update_posted_) title_update_posted_ = PostDelayedMessage(message_handler_.get(), MSG_UPDATE_TITLE);
}

void Tab::SetFavicon(const Url& url) {
  const Url icon = HasArrived(url) ? url : Url();
  if (icon == favicon_url_) return;
  favicon_url_ = icon;
  favicon_loader_ = {};
  if (!icon.IsEmpty()) {
    // Servers often do not know the type of an icon file.
    constexpr std::string_view kIconSignature("\0\0\1\0", 4);
    if (!icon.IsImage() && icon.FileNameExtension() == "ico" && ReadUrlBytes(icon).starts_with(kIconSignature)) {
      icon.Final().ForceContentType(ContentType::Icon);
    }
    favicon_loader_ = ImageLoader::ForUrl(icon);
  }
  GetListener().OnPageIconChanged(commander_);
}

bool Tab::HasFavicon() const { return favicon_loader_ && favicon_url_.IsImage(); }

Image Tab::GetFavicon() const { return favicon_loader_ ? favicon_loader_->GetImage() : Image(); }

void Tab::SetSecurityState(SecurityLevel level, bool from_inline_load, WideView text) {
  if (level != SecurityLevel::Unknown && level >= security_level_) return;
  const auto shown = [](SecurityLevel each) { return each == SecurityLevel::Unknown ? SecurityLevel::None : each; };
  const bool changed = shown(std::exchange(security_level_, level)) != shown(level);
  security_text_ = shown(level) == SecurityLevel::None ? WideView() : text;
  if (changed) GetListener().OnSecurityModeChanged(commander_, ModeOf(level), from_inline_load);
}

// The status line.

void Tab::UpdateStatusText(WideView text, WideView fragment, WideView title) {
  const WideString address = fragment.empty() ? WideString(text) : Concat(text, u'#', fragment);
  const bool hovers = !text.empty() || !title.empty();
  const bool hovered = std::exchange(hover_status_shown_, hovers);
  if (hovers) {
    GetListener().OnHoverLink(commander_, address, title);
  } else {
    if (hovered) GetListener().OnHoverLinkNone(commander_);
    ReportStatusText();
  }
  TabManager::Get().SetStatusAddress(address);
}

void Tab::SetScriptStatus(std::optional<WideView> text) {
  if (script_status_ == text) return;
  script_status_ = text;
  ReportStatusText();
}

void Tab::SetDefaultStatus(std::optional<WideView> text) {
  if (default_status_ == text) return;
  default_status_ = text;
  ReportStatusText();
}

void Tab::ReportStatusText() {
  GetListener().OnStatusText(commander_, script_status_.value_or(default_status_.value_or(u"")));
}

void Tab::ClearStatusText() {
  script_status_.reset();
  GetListener().OnHoverLinkNone(commander_);
}

// The pointer.

CursorShape Tab::GetDefaultCursor() const {
  if (type_ != WindowType::Normal || loading_state_ == WindowLoadingState::Idle) {
    return document_cursor_.value_or(CursorShape::Arrow);
  }
  return loading_state_ == WindowLoadingState::Busy ? CursorShape::Busy : CursorShape::ArrowBusy;
}

void Tab::SetCursor(CursorShape shape, bool from_document) {
  if (from_document) {
    document_cursor_ = shape;
    shape = GetDefaultCursor();
  }
  if (std::exchange(cursor_, shape) != shape) RefreshCursor();
}

void Tab::ResetDocumentCursor() {
  document_cursor_.reset();
  cursor_ = GetDefaultCursor();
  RefreshCursor();
}

void Tab::RefreshCursor() { platform_view_.SetPointerShape(cursor_); }

}  // namespace torvi
