// A frame's manager: its life, the state of its load, and its services to the window.
#include "browsing/document_manager.h"

#include "browsing/browsing_messages.h"
#include "browsing/documents/interface_sound.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/site_prefs_loader.h"
#include "browsing/saving/text_saver.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/wml/wml_context.h"
#include "foundation/console/message_console.h"
#include "foundation/core/status_condition.h"
#include "layout/interaction/view_input_listener.h"
#include "prefs/collections/doc_prefs.h"
#include "url/url_api.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

// SetCallBacks adds and removes these as a group, under id 0. MSG_MERGE_HISTORY is left out
// because it stays registered when the group goes.
constexpr MessageId kFrameMessages[] = {
    MSG_SHOW_CONTENT,           MSG_REFLOW,        MSG_STYLE_WAIT_TIMEOUT,   MSG_URL_REFRESH_IMAGE,
    MSG_URL_LOADING_FAILED,     MSG_HEADER_LOADED, MSG_URL_DATA_LOADED,      MSG_URL_LOADING_DONE,
    MSG_URL_DATA_REUSED,        MSG_URL_NEXT_PART, MSG_OPEN_DEFERRED_URL,    MSG_SHOW_FEED,
    MSG_INLINE_LOAD_TIMEOUT,    MSG_REFRESH,       MSG_CLOSE_WINDOW_REQUEST, MSG_REDISPLAY_DOCUMENT,
    MSG_PROCESS_QUEUED_LOADING,
};

}  // namespace

// A null `frame` makes this the manager of the window's top document. Code that sets the window's
// title or favicon checks `frame_` first, so a frame does not overwrite them.
DocumentManager::DocumentManager(Tab& window, FrameElement* frame, FramesDocument* parent_document)
    : window_(window),
      frame_(frame),
      parent_document_(parent_document),
      message_handler_(std::make_unique<MessageHandler>(&window, this)) {
  SetCallBacks(true);
}

DocumentManager::~DocumentManager() { Clear(); }

void DocumentManager::SetVisualDevice(PaintDevice* device) {
  // Null takes the view away, so the methods that use `paint_device_` test it first.
  paint_device_ = device;
  if (device) device->GetViews().GetInputContext().SetActionHandler(&view_actions_);
}

int DocumentManager::GetFrameId() const { return frame_ ? frame_->GetFrameId() : kTopFrameId; }

DocumentManager* DocumentManager::FindManagerById(int frame_id) const {
  return GetCurrentDocument() ? GetCurrentDocument()->FindManagerById(frame_id) : nullptr;
}

void DocumentManager::SetCallBacks(bool on) {
  message_handler_->SetCallBack(this, MSG_MERGE_HISTORY);
  if (on) return message_handler_->SetCallBackList(this, 0, kFrameMessages);
  for (const MessageId message : kFrameMessages) message_handler_->UnsetCallBack(this, message, 0);
  // MSG_OPEN_DEFERRED_URL was in the group just removed, so an address still waiting for it would
  // not be opened any more.
  deferred_url_ = {};
}

void DocumentManager::Clear() {
  // While this is set, SetLoadState leaves the view and the favicon alone, StopLoading skips the
  // security state, and EndProgress reports nothing to the window.
  clearing_ = true;
  // A failure in here is caught and recorded, so the history below is emptied even then.
  RecordStatusCondition(TrapFrame::Run([this] {
    StopLoading();
    if (FramesDocument* document = GetCurrentDocument()) document->SetAsCurrentDocument(false);
  }));
  // Dropped before the steps go, so that nothing reaches a removed step through it.
  current_ = nullptr;
  // The first step of a frame has the number of a step around it; the later ones leave gaps.
  if (history_.First() != history_.Last()) window_.MarkHistoryRangeDirty();
  while (HistoryElement* newest = history_.Last()) history_.Remove(*newest);
  UrlApi::StopAllLoading(message_handler_.get());
  loading_url_ = retry_url_ = deferred_url_ = {};
  // What the loads that were stopped had still to say is of no use now.
  queued_messages_.clear();
  deferring_ = false;
  clearing_ = false;
}

// The state of the load.

void DocumentManager::SetLoadingUrl(const Url& url) {
  loading_url_ = url;
  // `loading_url_in_use_` holds an address while a load is under way: SetLoadState fills it on
  // leaving Idle and empties it on return. Setting an address in Idle must therefore not mark it
  // as used.
  if (load_state_ != LoadState::Idle) loading_url_in_use_.Set(loading_url_);
}

bool DocumentManager::IsLoadingUrl(UrlId url_id) const {
  // A load may be known by the address asked for or by the one that redirects led to, so either id
  // matches. An empty address matches nothing.
  return !loading_url_.IsEmpty() && (url_id == loading_url_.Id() || url_id == loading_url_.FinalId());
}

void DocumentManager::SetLoadState(LoadState state) {
  const bool was_idle = std::exchange(load_state_, state) == LoadState::Idle;
  // Work is done on entering or leaving Idle, not between busy states. From DocumentLoading to
  // BetweenParts both sides are false, and from Idle to Idle both are true, so the method ends
  // here. Otherwise one load could hold the view's updates twice.
  if (was_idle == (state == LoadState::Idle)) return;
  loading_url_in_use_.Set(was_idle ? loading_url_ : Url());
  if (!was_idle) held_url_.Unset();
  if (clearing_) return;
  if (paint_device_)
    was_idle ? paint_device_->GetRepaints().HoldFirstUpdate() : paint_device_->GetRepaints().ReleaseUpdateLock();
  // A new load clears the window's icon. Its end brings back that of the document then current, or
  // none without a document.
  if (!frame_)
    window_.SetFavicon(was_idle || !GetCurrentDocument() ? Url()
                                                         : GetCurrentDocument()->GetLoadProgress().GetFaviconUrl());
}

bool DocumentManager::IsCurrentDocumentLoaded() const {
  // With no document and no content awaited the manager counts as loaded, so an empty window can
  // still report the end of loading.
  return !AwaitsContent() && (!GetCurrentDocument() || GetCurrentDocument()->GetLoadProgress().IsLoaded());
}

void DocumentManager::SetReloadState(bool on) {
  // Setting the same state again leaves `reload_` as it is, with whatever was changed in it since.
  // Going from off to on gives reloading without conditional, and from on to off the reverse.
  if (std::exchange(reload_state_set_, on) != on) reload_ = {.reloading = on, .conditional = !on};
}

// Forgets what was asked for one load, so that the next does not inherit a reload, a forced
// history number or a direction.
void DocumentManager::ResetLoad() {
  reload_state_set_ = replace_current_ = reuse_document_ = entered_by_user_ = false;
  reload_ = {};
  forced_number_.reset();
  viewer_action_.reset();
  history_direction_ = HistoryDirection::None;
  // The member is emptied before Release runs, so a call that came back here would not release the
  // navigation twice.
  if (pending_navigation_) std::exchange(pending_navigation_, nullptr)->Release();
}

void DocumentManager::StopLoading(StopOptions options) {
  // The work runs in a trap, so that a failure still reaches SetStopping(false) and EndProgress
  // below. The early returns leave just the lambda, with the same effect.
  UrlApi::SetStopping(true);
  const Status status = TrapFrame::Run([&] {
    loading_url_.StopLoading(message_handler_.get());
    const LoadStatus load_status = loading_url_.GetLoadStatus();
    const bool cut_short = load_status == LoadStatus::Failed || load_status == LoadStatus::Aborted;
    SetLoadState(LoadState::Idle);
    ResetLoad();
    FramesDocument* document = GetCurrentDocument();
    // After a Failed or Aborted load no address is left here; after another status the shown one
    // takes its place. SetLoadState has already emptied `loading_url_in_use_`, so the member can
    // be assigned directly.
    loading_url_ = document && !cut_short ? GetShownUrl() : Url();
    if (!document) return;
    document->GetLoadProgress().StopLoading(options);
    if (frame_ || clearing_) return;
    window_.SetSecurityState(SecurityLevel::Unknown, false);
    document->UpdateSecurityState();
  });
  UrlApi::SetStopping(false);
  RecordStatusCondition(status);
  EndProgress(options.force_end);
}

// Unlike StopLoading, this puts the shown address back even when the load failed or was aborted,
// and it does not stop the progress of a fully parsed document.
void DocumentManager::GiveUpLoad() {
  loading_url_.StopLoading(message_handler_.get());
  EndLoadWithoutDocument();
}

void DocumentManager::EndLoadWithoutDocument() {
  SetLoadState(LoadState::Idle);
  ResetLoad();
  loading_url_ = GetShownUrl();
  if (FramesDocument* document = GetCurrentDocument()) {
    // The data of a document that was still arriving were stopped in favour of this load.
    if (!document->IsParseComplete()) document->GetLoadProgress().StopLoading({.finish_document = true});
    if (!frame_) window_.SetSecurityState(SecurityLevel::Unknown, false);
    document->UpdateSecurityState();
    document->GetLoadProgress().FinishLoading();
  }
  // For the top document the end is forced, whatever is still loading. A frame's end reaches the
  // window if the top document counts as loaded.
  ReportLoadEnded(!frame_);
}

void DocumentManager::ReportLoadEnded(bool force) {
  if (frame_) frame_->CheckLoaded();
  EndProgress(force);
}

void DocumentManager::EndLoad() {
  // Kept, because SetLoadState overwrites the member and the finishing touches below are for
  // DocumentLoading alone. In BetweenParts the state and the options of the load stay as they are
  // for the next part.
  const LoadState state = load_state_;
  // The frame may be on its way to another address while the document that it shows comes to its end.
  if (state != LoadState::Idle && state != LoadState::DocumentLoading && state != LoadState::BetweenParts) return;
  FramesDocument* document = GetCurrentDocument();
  if (state != LoadState::BetweenParts) {
    SetLoadState(LoadState::Idle);
    ResetLoad();
  }
  if (document && state == LoadState::DocumentLoading) {
    // The end of the load is reported even when its finishing touches, such as the title, run out of memory.
    RecordStatusCondition(TrapFrame::Run([&] {
      // A y below 0 marks a step without a view position. At -1 the view goes to the fragment; at
      // 0 or 350 it stays, so that a return to the step does not lose the user's place.
      const bool visited_before = current_->view_position.y >= 0;
      if (!visited_before && current_->url.HasRelativeName()) {
        // A failed scroll is ignored, so the title and the sound still follow.
        IgnoreStatus(document->ScrollToFragment(current_->url.RelativeName()));
      }
      if (paint_device_) paint_device_->GetScroller().FlushPendingScroll();
      UpdateTitle();
      if (!frame_ && window_.GetType() == WindowType::Normal) PlayInterfaceSound(window_, DocStringPref::SoundLoaded);
    }));
  }
  EndProgress(false);
  if (document) document->GetLoadProgress().FinishLoading();
}

void DocumentManager::EndProgress(bool force) {
  // The question goes to the window's top manager, not to this one. A frame that ends early,
  // without `force`, is thus not reported while the top document is still loading.
  if (!clearing_ && (force || window_.GetDocManager()->IsCurrentDocumentLoaded())) window_.OnLoadingFinished();
}

void DocumentManager::PostNetworkMessage(const Url& url, WideView text, bool is_error) const {
  PostConsoleMessage({.source = ConsoleSource::Network,
                      .severity = is_error ? ConsoleSeverity::Error : ConsoleSeverity::Information,
                      .window_id = static_cast<uint32_t>(window_.GetId()),
                      .url = url.UniName(),
                      .message = WideString(text)});
}

// The view and the window.

void DocumentManager::SetCurrentDocumentViewSize(int width, int height, bool reflow) {
  if (FramesDocument* document = GetCurrentDocument()) document->GetViewPosition().SetViewSize(width, height, reflow);
}

void DocumentManager::UpdateViewSize() {
  if (paint_device_) paint_device_->GetGeometry().SetCurrentDocumentViewSize(true);
}

DocumentRendering* DocumentManager::GetRendering() const { return GetCurrentDocument(); }

/// Framesets within framesets have documents without a view.
PaintDevice* DocumentManager::GetParentDevice() const {
  // The search starts at the parent document, not at this manager's own device. It gives null for
  // a top document, or when no ancestor has a view.
  const FramesDocument* document = parent_document_;
  while (document && !document->GetVisualDevice()) document = document->GetParentDocument();
  return document ? document->GetVisualDevice() : nullptr;
}

FrameViewKind DocumentManager::GetFrameViewKind() const {
  // A top document, having no parent, also counts as an inline frame. In a frameset the frame is
  // nested when the frameset's document has a parent itself.
  if (!parent_document_ || !parent_document_->GetFrameTree().IsFrameset()) return FrameViewKind::InlineFrame;
  return parent_document_->GetParentDocument() ? FrameViewKind::NestedFramesetFrame : FrameViewKind::TopFramesetFrame;
}

std::optional<Point> DocumentManager::GetFramePosition() const {
  if (!frame_) return std::nullopt;
  return Point{frame_->GetAbsX(), frame_->GetAbsY()};
}

void DocumentManager::UpdateFrameGeometry() {
  if (FramesDocument* document = GetCurrentDocument();
      document && document->GetDisplayMode().GetMode().AreFramesSmart())
    document->GetFramesetLayout().UpdateFrameGeometry();
}

std::unique_ptr<ContentInputHandler> DocumentManager::MakeInputHandler(PaintDevice& device) {
  return std::make_unique<ViewInputListener>(device);
}

bool DocumentManager::LaysOutAtScreenScale() const { return window_.GetScreenScaleLayout(); }

void DocumentManager::RecordStatusCondition(Status status) { window_.RecordStatusCondition(status); }

void DocumentManager::OnDocumentSizeChanged(Size size) {
  window_.GetListener().OnDocumentSizeChanged(window_.GetCommander(), size);
}

void DocumentManager::OnViewUpdated() { window_.GetListener().OnViewUpdated(window_.GetCommander(), *this); }

void DocumentManager::SetDisplaySettings() {
  if (FramesDocument* document = GetCurrentDocument()) document->SetDisplaySettings();
}

void DocumentManager::ReflowCurrentDocument() {
  if (FramesDocument* document = GetCurrentDocument()) RecordStatusCondition(document->Reflow({.until_done = true}));
}

// The scale goes to the layout root and the device before the view size is recalculated, so that
// the size is worked out under the new scale. The device takes the scale even when there is no
// document.
void DocumentManager::SetScale(int percent) {
  SetDisplaySettings();
  FramesDocument* document = GetCurrentDocument();
  if (document && document->GetFrameTree().GetRoot()) document->GetFrameTree().GetRoot()->SetLayoutScale(percent);
  if (paint_device_) paint_device_->SetLayoutScale(percent, true);
  if (!document) return;
  document->GetViewPosition().RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  // Laid out for a size in document units whatever the zoom, a frameset's frames take another share of the screen.
  if (LaysOutAtScreenScale() && document->GetFrameTree().IsFrameset())
    document->GetFramesetLayout().UpdateFramesetLayout();
}

void DocumentManager::UpdateTitle() {
  const FramesDocument* document = GetCurrentDocument();
  if (frame_ || !document) return;
  // The step keeps the title. A freed document has no logical document to ask, so the title stored
  // earlier stands. An empty title gives way to the address.
  if (document->GetLogicalDocument()) current_->title = document->GetTitle();
  window_.SetWindowTitle(current_->title.empty() ? current_->url.UniName(NameForm::Display) : current_->title);
  // SetLoadState cleared the icon when the load began. Setting it while content is awaited would
  // bring back that of the page being left.
  if (!AwaitsContent()) window_.SetFavicon(document->GetLoadProgress().GetFaviconUrl());
}

void DocumentManager::UpdateSecurityState(bool while_loading) {
  if (GetCurrentDocument() && (while_loading || !AwaitsContent())) GetCurrentDocument()->UpdateSecurityState();
}

void DocumentManager::UrlVisited(const Url& url) {
  // An address that is both shown and being loaded is skipped here. The comparison uses the shown
  // address after redirects.
  const bool being_loaded = load_state_ != LoadState::Idle && GetShownUrl().Final() == url;
  if (GetCurrentDocument() && !being_loaded) GetCurrentDocument()->UpdateVisitedLinks(url);
}

Status DocumentManager::SaveDocumentAsText(WideView path, std::string_view charset) {
  return GetCurrentDocument() ? SaveAsText(*GetCurrentDocument(), path, charset) : STATUS_ERROR;
}

// Scripts.

void DocumentManager::PrepareForNewPage() { origin_ = {}; }

void DocumentManager::ResetWindowProxy() {
  if (script_proxy_) script_proxy_->Reset();
}

}  // namespace torvi
