// A document's frameset or inline frames: making them, laying them out and finding things in them.

#include <algorithm>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/document_forms.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
FrameElement* FramesDocument::GetFrameElement() const { return GetDocManager()->GetFrameElement(); }
FramesDocument* FramesDocument::GetParentDocument() const { return GetDocManager()->GetParentDocument(); }
bool FramesDocument::IsInlineFrame() const { return !IsTopDocument() && GetFrameElement()->IsInlineFrame(); }
bool FramesDocument::IsHidden() const { return !IsTopDocument() && GetFrameElement()->IsHidden(); }

FramesDocument* FramesDocument::GetTopFrameDocument() {
  return IsTopDocument() ? this : GetParentDocument()->GetTopFrameDocument();
}

FramesDocument* FramesDocument::GetFramesetTop() {
  return IsTopDocument() || IsInlineFrame() ? this : GetParentDocument()->GetFramesetTop();
}

bool FramesDocument::MayAddFrame() { return !GetTopFrameDocument()->frames_->IsFull(); }

// Framesets.

void FramesDocument::BuildFramesOrBody() {
  if (!logical_document_ || IsBeingDeleted()) return;
  const bool frames_allowed = !is_wrapper_ && DisplayPrefs::Get().Boolean(DisplayPref::Frames, GetHostName());
  const DocumentKind kind = frames_allowed ? logical_document_->GetDocumentKind() : DocumentKind::Body;
  if (kind == DocumentKind::Undecided) return;
  built_with_frames_ = frames_allowed;

  if (kind == DocumentKind::Frameset) {
    if (frames_->IsFrameset()) return;
    HtmlElement* frameset = logical_document_->FindFirstOfType(ElementType::Frameset);
    // What the parser read ahead of a script that has still to run is not the document's yet, nor are its frames.
    if (!frameset || frameset->insertion_kind() == InsertionKind::Provisional) return;
    if (IsParseComplete() || GetProfile()->IsElementComplete(*frameset)) frameset_layout_->BuildFrameset(*frameset);
    return;
  }
  // The frames of a freed frameset are kept for their history, but the page may have changed since.
  frames_->DeleteFrameset();
  if (html_document_) return;
  html_document_ = std::make_unique<HtmlDocument>(*this, *this);
  if (IsCurrent()) html_document_->SetShown(true);
  reflow_scheduler_.PostReflowMessage();
}

// Inline frames.

FrameElement* FramesDocument::FindFrameByElement(const HtmlElement& element) const {
  return frames_->FindByElement(element);
}

FrameElement* FramesDocument::CreateInlineFrame(int width, int height, HtmlElement& element, InlineFrameStart start) {
  if (frames_->IsFrameset() || IsBeingDeleted()) return nullptr;
  FrameElement* root = frames_->GetInlineFramesRoot();
  if (!root) {
    root = &frames_->SetInlineFramesRoot(
        std::make_unique<FrameElement>(*this, FrameElement::Role::InlineRoot, nullptr, MultiLength{}, nullptr));
  }

  FrameElement* frame = frames_->FindByElement(element);
  if (frame) {
    frame->ReadRenderModeHint();
  } else if (auto saved = frames_->TakeSavedInlineFrame(element)) {
    frame = &root->AppendChild(std::move(saved));
    frame->SetElement(&element);
    frame->MakeViews();
    PostDelayedMessage(GetMessageHandler(), MSG_SET_UP_INLINE_FRAME, frame->GetFrameId());
  } else if (MayAddFrame()) {
    frame = &root->AppendChild(
        std::make_unique<FrameElement>(*this, FrameElement::Role::Inline, &element, MultiLength{}, nullptr));
    // Out of sight until layout places it.
    frame->SetPosition({-width, -height});
    // Where frames are smart, the frame's page keeps being laid out for this first size.
    frame->SetNaturalSize({width, height});
  } else {
    return nullptr;
  }

  frame->SetSize(width, height, true);
  if (start.show) frame->UpdateVisualDevices(true);
  if (start.load_now) frame->LoadNewFrames();
  return frame;
}

void FramesDocument::SetUpInlineFrame(int frame_id) {
  FrameElement* frame = frames_->FindById(frame_id);
  if (!frame) return;
  frame->SetCurrent(true);
  frame->GetDocManager()->GoToHistoryNumber(GetTab()->GetCurrentHistoryNumber(), true);
}

bool FramesDocument::CheckSiteCompatibility(const Url* url) const {
  const IframePolicy policy = display_mode_->GetIframePolicy();
  if (policy == IframePolicy::Always || policy == IframePolicy::Never) return policy == IframePolicy::Always;
  return url && url->GetServerName() == GetUrl().GetServerName();
}

void FramesDocument::ApplyIframePolicy() {
  if (!frames_->GetInlineFramesRoot()) return;
  for (FrameElement* frame : frames_->GetInlineFramesRoot()->GetSubtree()) {
    const Url url = frame->GetSourceUrl();
    if (frame->IsInlineFrame() && CheckSiteCompatibility(&url)) frame->LoadNewFrames();
  }
}

void FramesDocument::RemoveFrameOf(HtmlElement& element) {
  FrameElement* frame = frames_->FindByElement(element);
  element.RemoveAttr(InternalAttr::FrameId);
  if (!frame) return;
  frame->SetElement(nullptr);
  if (frame->IsInlineFrame()) {
    KeepFrameForDeletion(frames_->GetInlineFramesRoot()->RemoveChild(*frame));
  } else {
    reflow_scheduler_.PostForcedReflow();
  }
}

void FramesDocument::KeepFrameForDeletion(std::unique_ptr<FrameElement> frame) {
  frames_->KeepForDeletion(std::move(frame));
  PostHousekeeping();
}

// Lookups.

DocumentManager* FramesDocument::FindManagerById(int frame_id) const {
  if (frame_id == GetFrameId()) return GetDocManager();
  const FrameElement* frame = frames_->FindById(frame_id);
  return frame ? frame->GetDocManager() : nullptr;
}

FramesDocument* FramesDocument::GetSubDocumentById(int frame_id) {
  if (frame_id == GetFrameId()) return this;
  const FrameElement* frame = frames_->FindById(frame_id);
  return frame ? frame->GetCurrentDocument() : nullptr;
}

bool FramesDocument::ContainsDocument(const FramesDocument& document) const {
  return &document == this || (!document.IsTopDocument() && ContainsDocument(*document.GetParentDocument()));
}

}  // namespace torvi
