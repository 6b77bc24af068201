// When a document is laid out, and in which layout mode.

#include <algorithm>
#include <array>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/frame_tree.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "foundation/arithmetic.h"
#include "foundation/core/status_condition.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

constexpr uint32_t kReflowDelayWhileLoadingMs = 2000;
constexpr uint32_t kReflowDelayWhileBusyMs = 500;

constexpr int kTextColumnPercent = 95;
constexpr int kMinimumTextColumn = 80;

/// The view widths up to which each of the four modes applies.
using ModeLimits = std::array<int, kRenderingModeCount>;

ModeLimits ReadModeLimits(WideView host) {
  ModeLimits limits;
  for (int i = 0; i < kRenderingModeCount; ++i)
    limits[i] = DisplayPrefs::Get().Rendering(i, RenderingSetting::Mcs, host);
  return limits;
}

LayoutMode ModeForWidth(int width, const ModeLimits& limits) {
  const auto limit = std::ranges::find_if(limits, [width](int each) { return width < each; });
  return limit == limits.end() ? LayoutMode::Normal : static_cast<LayoutMode>(limit - limits.begin() + 1);
}

int BandPercent(int width, int mode_index, const ModeLimits& limits) {
  const int low = mode_index > 0 ? limits[mode_index - 1] : 0;
  const int high = std::max(limits[mode_index], low);
  return MultiplyDivide(SaturatingSubtract(std::clamp(width, low, high), low), 100, SaturatingSubtract(high, low));
}

std::optional<MediaType> MediumOfSetting(int mrm) {
  switch (static_cast<MediumSetting>(mrm)) {
    case MediumSetting::Unset: return std::nullopt;
    case MediumSetting::Handheld: return MediaType::Handheld;
    case MediumSetting::Projection: return MediaType::Projection;
    default: return MediaType::Screen;
  }
}

}  // namespace

void ReflowScheduler::PostReflowMessage(ReflowPosting posting) {
  if (!document_.IsCurrent() || document_.IsBeingDeleted()) return;
  const bool immediate = posting.immediate;
  check_mode_ = check_mode_ || posting.check_mode;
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
  posted_ = !posted ? Posted::None : delay > 0 ? Posted::Delayed : Posted::Immediate;
}

bool ReflowScheduler::PostForcedReflow() {
  if (!document_.GetFrameTree().IsFrameset()) return false;
  frameset_changed_ = true;
  PostReflowMessage({.immediate = true});
  return true;
}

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
  CheckLoadComplete();
  return status;
}

Status FramesDocument::Reflow(ReflowOptions options) {
  if (reflowing_ || IsBeingDeleted() || IsHidden()) return STATUS_OK;
  if (options.reflow_parents && IsInlineFrame()) {
    RETURN_IF_ERROR(GetParentDocument()->Reflow({.until_done = options.until_done, .reflow_parents = true}));
    if (IsHidden()) return STATUS_OK;
  }

  // While the document loads the message stays in the queue, as the end of loading hangs on it.
  if (finish_done_) reflow_scheduler_.Cancel();
  if (!logical_document_ || HasPendingInlineLoads()) return STATUS_OK;

  const bool has_medium = mode_.preferred_medium && GetProfile()->style_flags().Has(*mode_.preferred_medium);
  const bool medium_changed = std::exchange(mode_.alternate_medium_active, has_medium) != has_medium;
  const bool check_mode = reflow_scheduler_.TakeCheckMode() || medium_changed;

  PaintDevice* device = IsCurrent() ? GetVisualDevice() : nullptr;
  if (device) device->GetViews().BeginRootViewUpdate();
  reflowing_ = true;
  const Status status = TrapFrame::Run([&] {
    if (!frames_->IsFrameset()) return ReflowBody(options, check_mode);
    ReflowFrameset(reflow_scheduler_.TakeFramesetChange() || options.rebuild_frames, check_mode);
    return STATUS_OK;
  });
  reflowing_ = false;
  if (device) device->GetViews().EndRootViewUpdate();

  RecordStatusCondition(status);
  if (IsOk(status)) forms_->FocusPendingElement();
  return status;
}

void FramesDocument::ReflowFrameset(bool rebuild, bool check_mode) {
  if (rebuild && frames_->GetFramesetRoot()->GetElement()) {
    RebuildFrameset();
  } else if (check_mode) {
    UpdateFramesetLayout();
  }
  logical_document_->SetLayoutComplete(true);
}

Status FramesDocument::ReflowBody(ReflowOptions options, bool check_mode) {
  // Until the parser knows, this may yet turn out to be a frameset.
  if (!html_document_) return STATUS_OK;
  if (check_mode) {
    inline_loader_->ReleaseLayoutRefs();
    CheckLayoutMode(true);
    for (FramesDocument* frame : frames_->GetDocuments())
      frame->GetReflowRequests().PostReflowMessage({.immediate = true, .check_mode = true});
  }

  const Size old_size{GetDocWidth(), GetDocHeight()};
  bool completed = false;
  RETURN_IF_ERROR(GetLayoutWorkplace()->Reflow(completed, check_mode, options.until_done));
  logical_document_->SetLayoutComplete();
  if (!IsCurrent() || old_size == Size{GetDocWidth(), GetDocHeight()}) return STATUS_OK;

  RecalculateLayoutViewSize(true);
  if (!IsTopDocument() && !IsInlineFrame()) GetFramesetTop()->UpdateFrameGeometry();
  return STATUS_OK;
}

bool FramesDocument::IsLayoutPending() const {
  if (!frames_->IsFrameset() && (!logical_document_ || reflowing_ || GetDocRoot()->HasFlag(kDirtyFlags))) return true;
  return std::ranges::any_of(frames_->GetDocuments(), &FramesDocument::IsLayoutPending);
}

void FramesDocument::CheckLayoutMode(bool force) {
  const Tab& window = *GetTab();
  const PaintDevice* window_device = window.GetVisualDevice();
  const int width =
      window_device ? MultiplyDivide(window_device->GetGeometry().GetViewWidth(), 100, zoom_percent_) : GetViewWidth();
  if (std::exchange(last_layout_width_, width) == width && !force) return;

  const LayoutMode old_mode = mode_.layout;
  const IframePolicy old_iframe_policy = GetIframePolicy();
  const int old_band = mode_.band_percent;
  const ModeLimits limits = ReadModeLimits(GetHostName());
  mode_.automatic = window.IsAutomaticLayoutMode();
  mode_.layout = !IsTopDocument()  ? GetFrameElement()->GetLayoutMode()
                 : mode_.automatic ? ModeForWidth(width, limits)
                                   : window.GetOwnLayoutMode();
  ReadModeSettings();

  const int flexible_fonts = GetRenderingSetting(RenderingSetting::Fxf);
  if (mode_.layout != LayoutMode::Normal && (flexible_fonts == 1 || flexible_fonts == 2)) {
    mode_.band_percent = BandPercent(width, mode_.Index(), limits);
  }

  if (frames_->IsFrameset()) {
    for (FramesDocument* frame : frames_->GetDocuments()) frame->CheckLayoutMode(true);
  } else if (HtmlElement* root = GetDocRoot(); root && root->layout_box()) {
    if (GetIframePolicy() != old_iframe_policy) ApplyIframePolicy();
    if (mode_.layout != old_mode) {
      GetLayoutWorkplace()->HandleLayoutModeChange();
    } else if (mode_.band_percent != old_band) {
      root->MarkPropsDirty(this);
    }
  }
}

int FramesDocument::GetRenderingSetting(RenderingSetting setting) const {
  return DisplayPrefs::Get().Rendering(mode_.Index(), setting, GetHostName());
}

void FramesDocument::ReadModeSettings() {
  mode_.preferred_medium.reset();
  if (mode_.layout != LayoutMode::Normal) {
    mode_.preferred_medium = MediumOfSetting(GetRenderingSetting(RenderingSetting::Mrm));
    // A page with style for the small screen is trusted to fit by itself, unless "msh" says never to.
    const bool trusted = GetRenderingSetting(RenderingSetting::Msh) != 2;
    if (trusted && mode_.preferred_medium && logical_document_ &&
        GetProfile()->style_flags().Has(*mode_.preferred_medium)) {
      mode_.layout = LayoutMode::Normal;
    }
  }
  const bool normal = mode_.layout == LayoutMode::Normal;
  const bool minimum_width = !normal && GetRenderingSetting(RenderingSetting::Map) == 2;
  mode_.narrow_page_rule = minimum_width ? NarrowPageRule::MinimumWidth : NarrowPageRule::Scale;
  const bool punctuation = !normal && GetRenderingSetting(RenderingSetting::Awb) == 1;
  mode_.word_break_rule = punctuation ? WordBreakRule::Punctuation : WordBreakRule::Spaces;
  SetFramePolicy(normal ? FramePolicy::Normal : static_cast<FramePolicy>(GetRenderingSetting(RenderingSetting::Mfp)));
}

IframePolicy FramesDocument::GetIframePolicy() const {
  if (mode_.layout == LayoutMode::Normal) return IframePolicy::Always;
  return static_cast<IframePolicy>(GetRenderingSetting(RenderingSetting::Rfu));
}

int FramesDocument::GetTextColumnWidth() const {
  const Tab& window = *GetTab();
  if (!window.LimitsParagraphWidth() || mode_.automatic || window.GetOwnLayoutMode() != LayoutMode::Normal) {
    return -1;
  }
  const FramesDocument* top = this;
  while (top->GetParentDocument()) top = top->GetParentDocument();
  const LayoutWorkplace* workplace = top->GetLayoutWorkplace();
  if (workplace && (workplace->viewport().width != 0 || workplace->IsHandheldDocument())) return -1;
  return window.GetPlatformTextColumnWidth().value_or(
      std::max(MultiplyDivide(top->GetViewWidth(), kTextColumnPercent, 100), kMinimumTextColumn));
}

void FramesDocument::OnAvailableWidthChanged() {
  if (html_document_ && logical_document_) {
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

ImageMode FramesDocument::ImageModeIn(const Tab& window) const {
  return IsImageDocument() ? std::max(window.GetImageMode(), ImageMode::Cached) : window.GetImageMode();
}

void FramesDocument::SetDisplaySettings() {
  const Tab& window = *GetTab();
  const ImageMode mode = ImageModeIn(window);
  const bool loaded = LoadsImages();
  const bool shown = ShowsImages();
  image_mode_ = mode;
  const bool loading_changed = LoadsImages() != loaded;
  const bool showing_changed = ShowsImages() != shown;
  const bool zoom_changed = std::exchange(zoom_percent_, window.GetScale()) != window.GetScale();

  if (html_document_ && logical_document_) {
    if (loading_changed && LoadsImages()) inline_loader_->LoadImages(false);
    if (loading_changed && !LoadsImages() && !IsImageDocument()) inline_loader_->StopImages();
    if (GetProfile()->view_mode() != window.GetDocumentMode()) GetProfile()->SetViewMode(window.GetDocumentMode());
    if (showing_changed || zoom_changed) GetDocRoot()->MarkPropsDirty(this);
  }
  for (FramesDocument* frame : frames_->GetDocuments()) frame->SetDisplaySettings();
}

}  // namespace torvi
