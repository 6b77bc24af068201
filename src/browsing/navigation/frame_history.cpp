// The steps of a frame's history, and moving between them.
#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/document_script_threads.h"
#include "browsing/documents/document_memory_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/logical_document.h"
#include "document/wml/wml_context.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

/// The managers of a document's own frames that show something: each keeps the history of its frame.
std::vector<DocumentManager*> FrameManagers(const FramesDocument& document) {
  std::vector<DocumentManager*> managers;
  for (const FramesDocument* frame : document.GetFrameTree().GetDocuments()) managers.push_back(frame->GetDocManager());
  return managers;
}

/// A blank page that a script of another document reached has taken that document's address, but is as blank as
/// ever: what a script writes into it is no page that Back should return to.
bool IsPlaceholder(const HistoryElement& step) {
  if (step.script_document) return false;
  if (step.document && step.document->HasBlankOrigin()) return true;
  return step.url.IsEmpty() || step.url.GetScheme() == SchemeType::Javascript || step.url.Name() == "about:blank";
}

bool RunsAsPageLoads(const EsThreadInfo& thread) {
  return thread.type == EsThreadInfo::Type::InlineScript ||
         (thread.type == EsThreadInfo::Type::Event && thread.event_type == DomEventType::Load &&
          thread.is_window_event);
}

bool IsAlwaysReloaded(const Url& url) {
  return url.GetScheme() == SchemeType::Https &&
         NetworkPrefs::Get().Boolean(NetworkPref::AlwaysReloadHttpsInHistory, url.UniHostName());
}

/// Whether a kept document was built under another frames setting than the site has now: a frameset the user has since
/// turned frames off for, or the page offered instead of frames that the user now allows.
bool BuiltForOtherFramesSetting(const FramesDocument& document, const Url& url) {
  const LogicalDocument* logical = document.GetLogicalDocument();
  if (!logical || document.IsWrapper()) return false;
  const bool is_frameset = document.GetFrameTree().IsFrameset();
  if (!DisplayPrefs::Get().Boolean(DisplayPref::Frames, url.UniHostName())) return is_frameset;
  // A page parsed without frames does not know whether it would have been a frameset: one with a FRAMESET may be.
  return !is_frameset && (logical->GetDocumentKind() == DocumentKind::Frameset ||
                          (!document.WasBuiltWithFrames() && logical->FindFirstOfType(ElementType::Frameset)));
}

/// The number of the first step that showed the document.
int FirstNumberOf(const FramesDocument& document) {
  for (const HistoryElement& step : document.GetDocManager()->GetHistory()) {
    if (step.document == &document) return step.number;
  }
  return document.GetTab()->GetCurrentHistoryNumber();
}

/// Whether a step at either end of the history may go. A document that no other step shows goes with it and must
/// first agree to be freed; timers of a page that is not shown do not hold it, as they do not hold it in memory.
bool MayDropStep(const HistoryElement& step, const OwningList<HistoryElement>& history) {
  if (!step.owned_document) return true;
  for (const HistoryElement& other : history) {
    if (&other != &step && other.document == step.document) return true;
  }
  return step.document->Free(FreeExtent::Everything);
}

}  // namespace

int DocumentManager::GetNewHistoryNumber(bool& replace) {
  const std::optional<int> forced = std::exchange(forced_number_, std::nullopt);
  if (!current_) {
    replace = false;
    return frame_ ? FirstNumberOf(*parent_document_) : forced ? *forced : window_.NewHistoryNumber();
  }
  const bool is_first = history_.First()->number == current_->number;
  replace = replace || (is_first && IsPlaceholder(*current_)) || (current_->replaceable && RunsAsPageLoads(origin_));
  if (forced) return *forced;
  return replace ? current_->number : window_.NewHistoryNumber();
}

HistoryElement& DocumentManager::InsertHistoryElement(std::unique_ptr<HistoryElement> element) {
  HistoryElement* before = FindStepAt(element->number);
  if (before && before->number > element->number) before = nullptr;
  if (before && before->number == element->number) RequestMerge();
  return history_.InsertAfter(std::move(element), before);
}

void DocumentManager::RemoveHistoryElement(HistoryElement& element) {
  if (&element == current_) {
    element.document->SetAsCurrentDocument(false);
    current_ = nullptr;
  }
  for (HistoryElement& other : history_) {
    if (element.owned_document && &other != &element && other.document == element.document) {
      other.owned_document = std::move(element.owned_document);
    }
  }
  history_.Remove(element);
}

/// The newest step whose number is at most `number`, else the oldest.
HistoryElement* DocumentManager::FindStepAt(int number) const {
  HistoryElement* step = history_.Last();
  while (step && step->number > number && step->Previous()) step = step->Previous();
  return step;
}

HistoryElement* DocumentManager::FindHistoryElement(const FramesDocument& document) const {
  for (HistoryElement* step = current_; step; step = step->Next()) {
    if (step->document == &document) return step;
  }
  HistoryElement* step = current_ ? current_ : history_.Last();
  while (step && step->document != &document) step = step->Previous();
  return step;
}

void DocumentManager::RemoveHistoryFrom(int number) {
  while (history_.Last() != history_.First() && history_.Last() != current_ && history_.Last()->number >= number &&
         MayDropStep(*history_.Last(), history_)) {
    RemoveHistoryElement(*history_.Last());
  }
  if (const HistoryElement* newest = history_.Last()) {
    for (DocumentManager* frame : FrameManagers(*newest->document)) frame->RemoveHistoryFrom(number);
  }
}

void DocumentManager::RemoveHistoryUpTo(int number) {
  while (history_.First() != history_.Last() && history_.First() != current_ &&
         history_.First()->Next()->number <= number && MayDropStep(*history_.First(), history_)) {
    RemoveHistoryElement(*history_.First());
  }
  for (HistoryElement& step : history_) step.number = std::max(step.number, number);
  if (const HistoryElement* oldest = history_.First()) {
    for (DocumentManager* frame : FrameManagers(*oldest->document)) frame->RemoveHistoryUpTo(number);
  }
}

void DocumentManager::RenumberHistory(int shift, int& lowest, int& highest) {
  for (HistoryElement& step : history_) {
    int step_shift = shift;
    if (highest != kNoHistoryNumber && step.number - shift > highest + 1)
      step_shift += step.number - shift - highest - 1;
    step.number -= step_shift;
    lowest = std::min(lowest, step.number);
    highest = std::max(highest, step.number);
    // Steps in one document share its frames, which follow the first of them.
    if (step.Previous() && step.Previous()->document == step.document) continue;
    for (DocumentManager* frame : FrameManagers(*step.document)) frame->RenumberHistory(step_shift, lowest, highest);
  }
}

void DocumentManager::CollectHistory(std::vector<HistoryElement*>& steps) const {
  for (HistoryElement& step : history_) {
    steps.push_back(&step);
    if (!step.owned_document) continue;
    for (const FramesDocument* frame : step.document->GetFrameTree().GetDocuments())
      frame->GetDocManager()->CollectHistory(steps);
  }
}

void DocumentManager::RequestMerge() {
  if (!merge_pending_) merge_pending_ = PostDelayedMessage(message_handler_.get(), MSG_MERGE_HISTORY);
}

void DocumentManager::MergeReplacedElements() {
  constexpr uint32_t kRetryMs = 100;
  merge_pending_ = false;
  for (HistoryElement& step : history_) {
    if (&step == current_ || !step.Next() || step.Next()->number != step.number) continue;
    if (!step.document->GetScripts().IsBusy()) {
      RemoveHistoryElement(step);
    } else if (!step.document->GetScripts().GetReplacedBy() && !merge_pending_) {
      merge_pending_ = PostDelayedMessage(message_handler_.get(), MSG_MERGE_HISTORY, 0, 0, kRetryMs);
    }
  }
}

void DocumentManager::PruneSecureHistory(const Url& previous) {
  if (previous.GetScheme() != SchemeType::Https || NetworkPrefs::Get().Boolean(NetworkPref::CacheHttpsAfterSessions))
    return;
  const Url& url = current_->url;
  if (url.GetScheme() == SchemeType::Https && url.HostName() == previous.HostName()) return;
  for (HistoryElement& step : history_) {
    if (step.url.GetScheme() != SchemeType::Https || step.url.HostName() == url.HostName()) continue;
    RemoveHistoryElement(step);
    window_.MarkHistoryRangeDirty();
  }
}

// The active frame is remembered by the frame whose step has the window's number.

int DocumentManager::GetActiveFrameId() const {
  if (!current_) return kTopFrameId;
  if (current_->number == window_.GetCurrentHistoryNumber()) return current_->active_frame_id;
  // A step of another number is the frameset's: its frames remember which of them was active.
  for (const DocumentManager* frame : FrameManagers(*current_->document)) {
    if (const int frame_id = frame->GetActiveFrameId(); frame_id != kTopFrameId) return frame_id;
  }
  return kTopFrameId;
}

void DocumentManager::SetActiveFrameId(int frame_id) {
  if (!current_) return;
  if (current_->number != window_.GetCurrentHistoryNumber()) {
    for (DocumentManager* frame : FrameManagers(*current_->document)) frame->SetActiveFrameId(frame_id);
    return;
  }
  current_->active_frame_id = frame_id;
}

void DocumentManager::RestoreActiveFrame() {
  FramesDocument* document = GetCurrentDocument();
  if (!document || !document->GetFrameTree().IsFrameset()) return;
  FrameElement* frame = document->GetFrameTree().FindById(GetActiveFrameId());
  document->GetActiveFrames().SetActiveFrame(frame ? frame : document->GetFrameTree().GetNthVisibleFrame(1),
                                             FrameFocus::Mark);
  if (paint_device_) paint_device_->InvalidateAll();
}

// Moving.

void DocumentManager::GoToHistoryNumber(int number, bool check_freshness) {
  HistoryElement* const target = clearing_ ? nullptr : FindStepAt(number);
  if (!target) return;
  HistoryElement* const previous = current_;
  FramesDocument* const shown = GetCurrentDocument();
  // A view that has yet to get back to its place has nothing better to remember.
  const bool view_is_settled =
      shown && shown->GetLogicalDocument() && !(paint_device_ && paint_device_->GetScroller().HasPendingScroll());
  if (view_is_settled) shown->GetViewPosition().SaveViewState();
  if (paint_device_ && paint_device_->GetScale() != window_.GetScale()) SetScale(window_.GetScale());

  const bool stays = shown == target->document && shown->IsCurrent() && (target == previous || !target->wml_context) &&
                     (shown->GetLogicalDocument() || (load_state_ != LoadState::Idle && reuse_document_));
  const bool stale =
      check_freshness && (IsAlwaysReloaded(target->url) ||
                          (expiry_setting_ != ExpirySetting::Never && target->document->NeedsReload(expiry_setting_)));
  if (stays && !stale) {
    if (AwaitsContent() && !reuse_document_) GiveUpLoad();
    current_ = target;
    if (target != previous) MoveWithinDocument();
  } else {
    const bool backwards = previous && target->number < previous->number;
    ResetLoad();
    history_direction_ = backwards ? HistoryDirection::Back : HistoryDirection::Forward;
    ShowHistoryElement(*target);
  }
  if (FramesDocument* document = GetCurrentDocument()) {
    for (DocumentManager* frame : FrameManagers(*document)) frame->GoToHistoryNumber(number, check_freshness || !stays);
  }
  if (!frame_) RestoreActiveFrame();
  EndProgress(false);
}

void DocumentManager::MoveWithinDocument() {
  FramesDocument& document = *current_->document;
  referrer_ = current_->referrer;
  document.SetUrl(Url(current_->url));
  window_.OnLoadingStarted();
  IgnoreStatus(document.ScrollToFragment(current_->url.RelativeName()));
  if (current_->view_position.y >= 0)
    document.GetViewPosition().ScrollTo(current_->view_position.x, current_->view_position.y);
}

void DocumentManager::ShowHistoryElement(HistoryElement& step) {
  const Url previous_url = GetShownUrl();
  loading_url_.StopLoading(message_handler_.get());
  deferred_url_ = retry_url_ = {};
  error_page_shown_ = false;
  expiry_setting_ =
      static_cast<ExpirySetting>(NetworkPrefs::Get().Integer(NetworkPref::CheckExpiryHistory, step.url.UniHostName()));
  ApplyForcedEncoding(step.url);
  if (!frame_) window_.SetContentContext(step.url.ContentContextId());
  window_.OnLoadingStarted({.reset_progress = true, .reset_security = !frame_});
  // From here on the frame does not count as loaded, whatever the documents report as they come and go.
  SetLoadState(LoadState::Loading);
  if (FramesDocument* shown = GetCurrentDocument(); shown && shown != step.document) {
    if (DocumentScriptThreads* scheduler = shown->GetScripts().GetScriptThreads())
      scheduler->RemoveThreads(ThreadRemoval::Runnable);
    LeaveDocument(*shown);
  }
  current_ = &step;
  PruneSecureHistory(previous_url);
  SetLoadingUrl(step.url);
  referrer_ = step.referrer;
  send_referrer_ = step.send_referrer;
  wml_context_ = step.wml_context;

  FramesDocument& document = *step.document;
  if (document.GetDocumentUrl().RelativeName() != step.url.RelativeName()) document.SetUrl(Url(step.url));
  document.SetAsCurrentDocument(true);
  DocumentMemoryManager::Get().ApplyLimit();
  document.SetDisplaySettings();
  document.GetDisplayMode().CheckLayoutMode(ModeCheck::Always);
  UpdateViewSize();
  UpdateTitle();

  const bool has_source =
      !step.script_document && !step.url.IsEmpty() && step.url.GetScheme() != SchemeType::Javascript;
  const bool always = IsAlwaysReloaded(step.url);
  // A document built under another frames setting is built again from its data, with its frames and scripts anew.
  const bool stale = always || BuiltForOtherFramesSetting(document, step.url) ||
                     (expiry_setting_ != ExpirySetting::Never && document.NeedsReload(expiry_setting_));
  if (!has_source || (document.GetLogicalDocument() && !stale)) return ResumeDocument(document);
  reuse_document_ = true;
  window_.SetLoadingState(WindowLoadingState::BusyWithDocument);
  RequestLoadingUrl({.from_history = true, .policy = always ? ReloadPolicy::Conditional : ReloadPolicy::CheckExpiry});
}

/// Goes on with a document that history has kept whole, or that has nothing to be loaded from.
void DocumentManager::ResumeDocument(FramesDocument& document) {
  SetLoadState(LoadState::DocumentLoading);
  PrepareWmlContext(document);
  document.StartParsing();
  document.UpdateSecurityState();
  document.StartRefresh();
  PostDelayedMessage(window_.GetMessageHandler(), MSG_MARK_URL_ACCESSED);
  // Otherwise the reflow that the document has asked for ends the load.
  if (document.GetLoadProgress().IsFinishDone()) EndLoad();
}

}  // namespace torvi
