// When a document is laid out, and in which layout mode.

#include <algorithm>
#include <array>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/tree/embedded_objects.h"
#include "forms/document_forms.h"
#include "foundation/arithmetic.h"
#include "foundation/core/status_condition.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

// Merges requests for layout into one queued message, and lays the document out when that arrives.
// PostReflowMessage picks the delay; HandleReflowMessage calls Reflow, which first lets the
// documents around an inline frame lay themselves out, then goes on to ReflowFrameset or
// ReflowBody. The scheduler's mode check and frameset flags outlive a cancelled message and stay
// set until a reflow takes them. The methods at the end apply new widths, scales and settings by
// marking elements dirty, and then do the same in each frame.
constexpr uint32_t kReflowDelayWhileLoadingMs = 2000;
constexpr uint32_t kReflowDelayWhileBusyMs = 500;

}  // namespace

void ReflowScheduler::PostReflowMessage(ReflowPosting posting) {
  if (!document_.IsCurrent() || document_.IsBeingDeleted()) return;
  const bool immediate = posting.immediate;
  // Recorded before the early return below, so that a request merged into a message already queued
  // still gets its mode check.
  check_mode_ = check_mode_ || posting.check_mode;
  // A queued immediate message serves every request, a delayed one only those that can wait. An
  // immediate request takes the place of a delayed message.
  if (posted_ == Posted::Immediate || (posted_ == Posted::Delayed && !immediate)) return;
  MessageHandler* const handler = document_.GetMessageHandler();
  if (posted_ == Posted::Delayed) RemoveDelayedMessage(handler, MSG_REFLOW, document_.GetFrameId());

  uint32_t delay = 0;
  if (!immediate) {
    const bool arriving = document_.GetDocManager()->GetLoadState() == LoadState::DocumentLoading &&
                          !(document_.IsParseComplete() && document_.GetInlineLoader().AreAllLoaded());
    if (arriving) {
      delay = kReflowDelayWhileLoadingMs;
    } else if (posting.check_mode || document_.GetTopFrameDocument()->GetScripts().IsBusy()) {
      delay = kReflowDelayWhileBusyMs;
    }
  }
  const bool posted = PostDelayedMessage(handler, MSG_REFLOW, document_.GetFrameId(), 0, delay);
  // A request that was not marked immediate but got a delay of 0 counts as Immediate too. After a
  // failed post the state is None, so the next request tries again.
  posted_ = !posted ? Posted::None : delay > 0 ? Posted::Delayed : Posted::Immediate;
}

bool ReflowScheduler::PostForcedReflow() {
  if (!document_.GetFrameTree().IsFrameset()) return false;
  frameset_changed_ = true;
  PostReflowMessage({.immediate = true});
  return true;
}

// Works the delay out anew: a message put off by 500 ms for busy scripts goes out with no delay
// once they are idle. Cancel has to come first, or PostReflowMessage would find the delayed
// message and return.
void ReflowScheduler::RepostDelayed() {
  if (posted_ != Posted::Delayed) return;
  Cancel();
  PostReflowMessage();
}

void ReflowScheduler::Cancel() {
  if (std::exchange(posted_, Posted::None) != Posted::None) {
    RemoveDelayedMessage(document_.GetMessageHandler(), MSG_REFLOW, document_.GetFrameId());
  }
}

bool ReflowScheduler::TakeCheckMode() { return std::exchange(check_mode_, false); }
bool ReflowScheduler::TakeFramesetChange() { return std::exchange(frameset_changed_, false); }

Status FramesDocument::HandleReflowMessage() {
  reflow_scheduler_.OnMessageArrived();
  const Status status = Reflow({.reflow_parents = true});
  // Even after a failed reflow, or the window would be loading for ever.
  loading_->CheckLoadComplete();
  return status;
}

// STATUS_OK does not mean that a layout was done: a nested call, a hidden document or inline loads
// still pending also end with it.
Status FramesDocument::Reflow(ReflowOptions options) {
  if (reflowing_ || IsBeingDeleted() || IsHidden()) return STATUS_OK;
  // The parent's layout may hide this frame, hence the second look at IsHidden.
  if (options.reflow_parents && IsInlineFrame()) {
    RETURN_IF_ERROR(GetParentDocument()->Reflow({.until_done = options.until_done, .reflow_parents = true}));
    if (IsHidden()) return STATUS_OK;
  }

  // While the document loads the message stays in the queue, as the end of loading hangs on it.
  if (loading_->IsFinishDone()) reflow_scheduler_.Cancel();
  if (!logical_document_ || HasPendingInlineLoads()) return STATUS_OK;

  const bool medium_changed = display_mode_->CheckAlternateMedium();
  // TakeCheckMode stands on the left so that its flag is cleared even when the medium changed;
  // otherwise the next reflow would check the mode again.
  const bool check_mode = reflow_scheduler_.TakeCheckMode() || medium_changed;

  PaintDevice* device = IsCurrent() ? GetVisualDevice() : nullptr;
  if (device) device->GetViews().BeginRootViewUpdate();
  reflowing_ = true;
  // A failure comes back as a Status, so reflowing_ is cleared and the view update ended in that
  // case as well.
  const Status status = TrapFrame::Run([&] {
    if (!frames_->IsFrameset()) return ReflowBody(options, check_mode);
    ReflowFrameset(reflow_scheduler_.TakeFramesetChange() || options.rebuild_frames, check_mode);
    return STATUS_OK;
  });
  reflowing_ = false;
  if (device) device->GetViews().EndRootViewUpdate();
  if (device && IsOk(status)) device->GetPluginWindows().HideAfterLayout();

  RecordStatusCondition(status);
  if (IsOk(status)) forms_->FocusPendingElement();
  return status;
}

// A rebuild takes precedence over a mode check. With neither, the layout is just marked complete.
void FramesDocument::ReflowFrameset(bool rebuild, bool check_mode) {
  if (rebuild && frames_->GetFramesetRoot()->GetElement()) {
    frameset_layout_->RebuildFrameset();
  } else if (check_mode) {
    frameset_layout_->UpdateFramesetLayout();
  }
  logical_document_->SetLayoutComplete(true);
}

Status FramesDocument::ReflowBody(ReflowOptions options, bool check_mode) {
  // Until the parser knows, this may yet turn out to be a frameset.
  if (!html_document_) return STATUS_OK;
  if (check_mode) {
    inline_loader_->ReleaseLayoutRefs();
    display_mode_->CheckLayoutMode(ModeCheck::Always);
    for (FramesDocument* frame : frames_->GetDocuments())
      frame->GetReflowRequests().PostReflowMessage({.immediate = true, .check_mode = true});
  }

  // Taken before the layout, to tell afterwards whether the document's size changed; if not, the
  // view and the frameset around it are left alone.
  const Size old_size{view_position_->GetDocWidth(), view_position_->GetDocHeight()};
  bool completed = false;
  RETURN_IF_ERROR(GetLayoutWorkplace()->Reflow(completed, check_mode, options.until_done));
  logical_document_->SetLayoutComplete();
  if (!IsCurrent() || old_size == Size{view_position_->GetDocWidth(), view_position_->GetDocHeight()}) return STATUS_OK;

  view_position_->RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  // Only a frame of a frameset gets here, as a change in its size can shift the geometry of the
  // whole set.
  if (!IsTopDocument() && !IsInlineFrame()) GetFramesetTop()->GetFramesetLayout().UpdateFrameGeometry();
  return STATUS_OK;
}

// A frameset has no layout of its own to wait for and is pending only through its frames. Any
// other document is pending without a logical document, during a reflow or with a dirty root.
bool FramesDocument::IsLayoutPending() const {
  if (!frames_->IsFrameset() && (!logical_document_ || reflowing_ || GetDocRoot()->HasFlag(kDirtyFlags))) return true;
  return std::ranges::any_of(frames_->GetDocuments(), &FramesDocument::IsLayoutPending);
}

void FramesDocument::OnAvailableWidthChanged() {
  if (html_document_ && logical_document_) {
    // Only elements whose box reports that the width matters to it are marked, so the rest keep
    // their layout.
    for (HtmlElement& element : Subtree(*GetDocRoot())) {
      if (element.layout_box() && element.layout_box()->OnAvailableWidthChanged()) element.MarkDirty(this);
    }
  }
  for (FramesDocument* frame : frames_->GetDocuments()) frame->OnAvailableWidthChanged();
}

void FramesDocument::SetTextScale(int percent) {
  if (PaintDevice* device = GetVisualDevice()) device->SetTextScale(percent);
  if (html_document_ && logical_document_) GetDocRoot()->MarkPropsDirty(this);
  for (FramesDocument* frame : frames_->GetDocuments()) frame->SetTextScale(percent);
}

void FramesDocument::SetDisplaySettings() {
  const Tab& window = *GetTab();
  DisplayModeSettings& display = *display_mode_;
  // The old values are read before ReadImageMode replaces them, since the steps below act only on
  // a difference.
  const bool loaded = display.LoadsImages();
  const bool shown = display.ShowsImages();
  display.ReadImageMode();
  const bool loading_changed = display.LoadsImages() != loaded;
  const bool showing_changed = display.ShowsImages() != shown;
  const bool plugins_changed = display.ReadPluginsSetting(GetHostName());
  const bool zoom_changed = display.SetZoomPercent(window.GetScale());

  if (html_document_ && logical_document_) {
    if (loading_changed && display.LoadsImages()) inline_loader_->LoadImages(false);
    // An image document is left out, or turning images off would stop the very picture it shows.
    if (loading_changed && !display.LoadsImages() && !IsImageDocument()) inline_loader_->StopImages();
    if (GetProfile()->view_mode() != window.GetDocumentMode()) {
      // The new mode styles the whole document anew.
      GetProfile()->SetViewMode(window.GetDocumentMode());
    } else if (showing_changed || plugins_changed) {
      EmbeddedContentSettingChanged(*GetDocRoot(), *this);
      if (PaintDevice* device = GetVisualDevice()) device->InvalidateAll();
    }
    // Stands outside the branches above, so a change of zoom is applied whether or not the view
    // mode changed too.
    if (zoom_changed) GetDocRoot()->MarkPropsDirty(this);
  }
  for (FramesDocument* frame : frames_->GetDocuments()) frame->SetDisplaySettings();
}

}  // namespace torvi
