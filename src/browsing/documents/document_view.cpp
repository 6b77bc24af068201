// A document's size, its place in the view, its pages and its painting.

#include <algorithm>
#include <limits>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/inline_image_ref.h"
#include "document/wml/wml_context.h"
#include "foundation/arithmetic.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "layout/paged/page_list.h"
#include "layout/paint/paint_document.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

bool IsMarkedActive(FramesDocument& document) {
  return !document.IsTopDocument() &&
         document.GetTopFrameDocument()->GetActiveFrames().GetParentFramesetDocument() == &document &&
         DisplayPrefs::Get().Boolean(DisplayPref::FramesShowActive, document.GetHostName());
}

}  // namespace

void FramesDocument::OnViewScrolled(Point) {
  // Once the view has scrolled, a frame still waiting to be revealed is dropped, or the next
  // UpdateFrameGeometry would scroll back to it. That method sets the frame again after its own
  // scroll if it has not finished loading.
  active_frames_->SetFrameToReveal(nullptr);
  if (FrameElement* frameset = frames_->GetFramesetRoot()) frameset->UpdateViewRects();
  if (const PaintDevice* device = GetVisualDevice())
    VisitDisplayedContent(device->GetScroller().GetVisibleDocumentRect());
  if (scripts_.AreScriptsEnabled()) HandleDocumentEvent(DomEventType::Scroll);
}

Status FramesDocument::ScrollToFragment(WideView name) {
  if (!html_document_ || !logical_document_) return STATUS_ERROR;
  // In a WML deck a fragment names a card.
  if (WmlContext* wml = GetProfile()->IsWml() ? GetDocManager()->GetWmlContext() : nullptr;
      wml && !wml->HasFlag(WmlCardFlag::Entering)) {
    // The card is entered only if its id differs from the one showing, so a fragment that names
    // the current card goes straight to the target element. While the Entering flag is set this
    // block is skipped altogether.
    const HtmlElement* card = wml->current_card();
    if (!card || card->GetId() != name) {
      wml->BeginCard();
      logical_document_->RegisterWmlTasks();
      GetDocRoot()->MarkPropsDirty(this);
      wml->EndCard();
    }
  }
  html_document_->SetTargetElement(name);
  return STATUS_OK;
}

void FramesDocument::ResetView(bool mark_awaiting_data) {
  // The flag can only be raised here: passing false keeps an earlier true. While it is set,
  // Display paints a blank area.
  awaiting_data_ = awaiting_data_ || mark_awaiting_data;
  view_position_->RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  if (PaintDevice* device = GetVisualDevice()) device->InvalidateAll();
}

// Painting.

bool FramesDocument::Display(const Rect& rect, PaintDevice& device) {
  bool awaiting_data = false;
  // One waiting ancestor is enough to blank this document too, even when its own data has arrived.
  for (const FramesDocument* each = this; each; each = each->GetParentDocument()) awaiting_data |= each->awaiting_data_;

  if (frames_->IsFrameset() && !awaiting_data) {
    device.ClearRect(rect);
    // The borders are painted unscaled, so the offset is in screen pixels: a view scrolled down by
    // 30 is translated by -30. The matching PopUnscaledState must follow before returning.
    const Point scroll = device.GetScroller().GetScreenScrollPosition();
    const PaintDevice::UnscaledState zoomed = device.PushUnscaledState({});
    device.SetTranslation(-scroll);
    frames_->GetFramesetRoot()->PaintBorders(device);
    device.PopUnscaledState(zoomed);
    return true;
  }
  if (awaiting_data || !html_document_ || !logical_document_) {
    device.ResetBackgroundColor();
    device.ClearRect(rect);
    return false;
  }
  // While inline loads are pending only the canvas is painted, and false tells the caller that the
  // content was not.
  if (HasPendingInlineLoads()) {
    PaintCanvas(*this, device, rect);
    return false;
  }
  const bool painted = html_document_->Display(rect, device);
  if (IsMarkedActive(*this)) device.InvertFrameBorder();
  return painted;
}

Status FramesDocument::PreparePaint() {
  // A reflow already under way is not entered again. This document comes before its frames, and
  // the first error ends the walk, leaving later frames unprepared.
  if (html_document_ && logical_document_ && !reflowing_) RETURN_IF_ERROR(Reflow({.until_done = true}));
  for (FramesDocument* frame : frames_->GetDocuments()) RETURN_IF_ERROR(frame->PreparePaint());
  return STATUS_OK;
}

void FramesDocument::DisplayInlineContent(HtmlElement& element, const Rect& rect, bool background, InlineImageRef* ref,
                                          bool extend) {
  // background matters only when no ref is passed, to choose which of the element's records to
  // look up. If there is none, nothing is recorded.
  if (!ref) ref = element.GetLoadRecord(ImageRecordOf(background ? InlineKind::BackgroundImage : InlineKind::Image));
  if (ref) ref->SetDisplayed(rect, extend);
}

// Takes the visible area in document units. Images that no longer touch it are hidden, and those
// already hidden are skipped, so this never shows one again. The frame tree is matched in screen
// units, hence the scaling at the end.
void FramesDocument::VisitDisplayedContent(const Rect& rect) {
  for (const InlineLoad& load : inline_loader_->GetLoads()) {
    for (InlineImageRef& ref : load.GetRefs()) {
      if (!ref.IsDisplayed()) continue;
      if (!ref.DisplayedRect().SharesPixel(rect)) {
        ref.Hide();
      } else if (ref.GetImage().IsPlatformOverlay()) {
        ref.SetDisplayed(ref.DisplayedRect());  // The platform draws it, and must follow the view.
      }
    }
  }
  if (const PaintDevice* device = GetVisualDevice(); device && frames_->GetRoot()) {
    frames_->GetRoot()->VisitIntersecting(device->ScaleRectToScreen(rect));
  }
}

void FramesDocument::SetHasBlinkingText(bool blinking) {
  // The exchange yields the old value, so only a change is counted: setting true twice registers
  // once, which keeps registering and unregistering in step. A document that is not current just
  // stores the flag.
  if (std::exchange(has_blinking_text_, blinking) != blinking && IsCurrent()) CountBlinkingText(blinking);
}

void FramesDocument::CountBlinkingText(bool shown) {
  TabManager* windows = TabManager::TryGet();
  if (!windows) return;
  if (shown) {
    windows->RegisterToggleUser();
  } else {
    windows->UnregisterToggleUser();
  }
}

}  // namespace torvi
