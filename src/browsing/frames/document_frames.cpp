// A document's frameset or inline frames: making them, laying them out and finding things in them.

#include <algorithm>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/saved_document_state.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

/// Each frame costs a view and a document, and framesets that load each other multiply.
constexpr size_t kMaxFramesInWindow = 1000;

/// The managers of a document's own frames that show something.
std::vector<DocumentManager*> FrameManagers(const FramesDocument& document) {
  std::vector<DocumentManager*> managers;
  for (const FramesDocument* frame : document.GetFrameDocuments()) managers.push_back(frame->GetDocManager());
  return managers;
}

std::vector<FrameElement*> VisibleFrames(const FramesDocument& document) {
  std::vector<FrameElement*> frames;
  if (FrameElement* root = document.GetFramesetRoot()) root->CollectFrames(frames, false);
  return frames;
}

}  // namespace

FrameElement* FramesDocument::GetFrameElement() const { return GetDocManager()->GetFrameElement(); }
bool FramesDocument::IsInlineFrame() const { return !IsTopDocument() && GetFrameElement()->IsInlineFrame(); }
bool FramesDocument::IsHidden() const { return !IsTopDocument() && GetFrameElement()->IsHidden(); }
int FramesDocument::AllocateFrameId() { return GetTopFrameDocument()->next_frame_id_++; }

FramesDocument* FramesDocument::GetTopFrameDocument() {
  return IsTopDocument() ? this : GetParentDocument()->GetTopFrameDocument();
}

FramesDocument* FramesDocument::GetFramesetTop() {
  return IsTopDocument() || IsInlineFrame() ? this : GetParentDocument()->GetFramesetTop();
}

std::vector<FramesDocument*> FramesDocument::GetFrameDocuments() const {
  std::vector<FramesDocument*> documents;
  if (FrameElement* root = GetFramesRoot()) {
    for (const FrameElement* frame : root->GetSubtree()) {
      if (FramesDocument* document = frame->GetCurrentDocument()) documents.push_back(document);
    }
  }
  return documents;
}

bool FramesDocument::MayAddFrame() {
  FrameElement* root = GetTopFrameDocument()->GetFramesRoot();
  size_t count = 0;
  return !root || !root->Find([&count](const FrameElement&) { return ++count >= kMaxFramesInWindow; });
}

// Framesets.

void FramesDocument::BuildFramesOrBody() {
  if (!logical_document_ || IsBeingDeleted()) return;
  const bool frames_allowed = !is_wrapper_ && DisplayPrefs::Get().Boolean(DisplayPref::Frames, GetHostName());
  const DocumentKind kind = frames_allowed ? logical_document_->GetDocumentKind() : DocumentKind::Body;
  if (kind == DocumentKind::Undecided) return;

  if (kind == DocumentKind::Frameset) {
    if (frameset_root_) return;
    HtmlElement* frameset = logical_document_->FindFirstOfType(ElementType::Frameset);
    if (frameset && (IsParseComplete() || GetProfile()->IsElementComplete(*frameset))) BuildFrameset(*frameset);
    return;
  }
  // The frames of a freed frameset are kept for their history, but the page may have changed since.
  frameset_root_.reset();
  if (html_document_) return;
  html_document_ = std::make_unique<HtmlDocument>(*this);
  if (IsCurrent()) html_document_->SetShown(true);
  PostReflowMessage();
}

void FramesDocument::BuildFrameset(HtmlElement& frameset) {
  DeleteHtmlDocument();
  inline_frames_root_.reset();
  frameset_root_ = std::make_unique<FrameElement>(*this, FrameElement::Role::Frame, &frameset, MultiLength{}, nullptr);
  frameset_root_->BuildFrameset(nullptr);
  ShowFrameset();
  CheckRefresh();
}

void FramesDocument::RebuildFrameset() {
  FrameList old_frames;
  frameset_root_->MoveChildrenToList(old_frames);
  frameset_root_->Reset({}, nullptr);
  frameset_root_->BuildFrameset(&old_frames);
  for (std::unique_ptr<FrameElement>& unused : old_frames) {
    if (unused) KeepFrameForDeletion(std::move(unused));
  }
  ShowFrameset();
}

void FramesDocument::ShowFrameset() {
  // The scrollbars of the body that was shown before must go first.
  RecalculateLayoutViewSize(true);
  LayOutFrameset();
  frameset_root_->UpdateVisualDevices(true);
  frameset_root_->LoadNewFrames();
}

void FramesDocument::UpdateFramesetLayout() {
  CheckLayoutMode(true);
  if (logical_document_) GetProfile()->SetViewMode(GetTab()->GetDocumentMode());
  LayOutFrameset();
}

void FramesDocument::LayOutFrameset() {
  PaintDevice* device = GetVisualDevice();
  if (!frameset_root_ || !device) return;
  SetFramesetRootGeometry();
  frameset_root_->FormatFrames();
  if (mode_.frame_policy != FramePolicy::Normal) return UpdateFrameGeometry();
  frameset_root_->UpdateViewRects();
  if (IsCurrent()) device->InvalidateAll();
}

void FramesDocument::SetFramesetRootGeometry() {
  const PaintDevice* device = GetVisualDevice();
  if (!frameset_root_ || !device) return;
  const bool grows_with_frame = mode_.AreFramesSmart() && GetFramesetTop() != this;
  const Size size = grows_with_frame ? GetFrameElement()->GetNaturalSize() : device->GetScroller().GetVisibleSize();
  frameset_root_->SetNaturalSize(size);
  frameset_root_->SetGeometry(Rect::At({}, size));
}

void FramesDocument::UpdateFrameGeometry() {
  PaintDevice* device = GetVisualDevice();
  if (!frameset_root_ || !device || mode_.frame_policy == FramePolicy::Normal) return;
  const bool scrolls = GetFramesetTop() == this;
  frameset_root_->ArrangeForMode(mode_.frame_policy);
  if (scrolls && mode_.AreFramesStacked()) frameset_root_->FillHeight(device->GetScroller().GetVisibleHeight());
  frameset_root_->UpdateViewRects();
  if (!scrolls || !IsCurrent()) return;

  FrameElement* reveal = mode_.AreFramesStacked() ? frame_to_reveal_ : nullptr;
  RecalculateLayoutViewSize(true);
  device->InvalidateAll();
  if (!reveal) return;
  int y = 0;
  for (const FrameElement* frame = reveal; frame && frame != GetFrameElement();
       frame = frame->GetParentAcrossDocuments()) {
    y += frame->GetRect().y;
  }
  SetScrollY(device->ScaleToDoc(y));
  frame_to_reveal_ = reveal->AllLoaded() ? nullptr : reveal;
}

void FramesDocument::SetFramePolicy(FramePolicy policy) {
  if (std::exchange(mode_.frame_policy, policy) == policy || !GetFramesRoot()) return;
  GetFramesRoot()->ApplyFramePolicy();
  LayOutFrameset();
}

// Inline frames.

FrameElement* FramesDocument::CreateInlineFrame(int width, int height, HtmlElement& element, bool load_now, bool show) {
  if (frameset_root_ || IsBeingDeleted()) return nullptr;
  if (!inline_frames_root_) {
    inline_frames_root_ =
        std::make_unique<FrameElement>(*this, FrameElement::Role::InlineRoot, nullptr, MultiLength{}, nullptr);
  }

  FrameElement* frame = FindFrameByElement(element);
  if (frame) {
    frame->ReadRenderModeHint();
  } else if (auto saved = form_state_ ? form_state_->TakeInlineFrame(element) : nullptr) {
    frame = &inline_frames_root_->AppendChild(std::move(saved));
    frame->SetElement(&element);
    PostDelayedMessage(GetMessageHandler(), MSG_SET_UP_INLINE_FRAME, frame->GetFrameId());
  } else if (MayAddFrame()) {
    frame = &inline_frames_root_->AppendChild(
        std::make_unique<FrameElement>(*this, FrameElement::Role::Inline, &element, MultiLength{}, nullptr));
    // Out of sight until layout places it.
    frame->SetPosition({-width, -height});
  } else {
    return nullptr;
  }

  frame->SetSize(width, height, true);
  if (show) frame->UpdateVisualDevices(true);
  if (load_now) frame->LoadNewFrames();
  return frame;
}

void FramesDocument::SetUpInlineFrame(int frame_id) {
  FrameElement* frame = FindFrameById(frame_id);
  if (!frame) return;
  frame->SetCurrent(true);
  frame->GetDocManager()->GoToHistoryNumber(GetTab()->GetCurrentHistoryNumber(), true);
}

bool FramesDocument::CheckSiteCompatibility(const Url* url) const {
  const IframePolicy policy = GetIframePolicy();
  if (policy == IframePolicy::Always || policy == IframePolicy::Never) return policy == IframePolicy::Always;
  return url && url->GetServerName() == GetUrl().GetServerName();
}

void FramesDocument::ApplyIframePolicy() {
  if (!inline_frames_root_) return;
  for (FrameElement* frame : inline_frames_root_->GetSubtree()) {
    const Url url = frame->GetSourceUrl();
    if (frame->IsInlineFrame() && CheckSiteCompatibility(&url)) frame->LoadNewFrames();
  }
}

void FramesDocument::RemoveFrameOf(HtmlElement& element) {
  FrameElement* frame = FindFrameByElement(element);
  element.RemoveAttr(InternalAttr::FrameId);
  if (!frame) return;
  frame->SetElement(nullptr);
  if (frame->IsInlineFrame()) {
    KeepFrameForDeletion(inline_frames_root_->RemoveChild(*frame));
  } else {
    PostForcedReflow();
  }
}

void FramesDocument::KeepFrameForDeletion(std::unique_ptr<FrameElement> frame) {
  // The frame's own code may be on the stack.
  FrameElement& removed = *deleted_frames_.emplace_back(std::move(frame));
  removed.SetElement(nullptr);
  removed.SetHidden();
  removed.SetCurrent(false);
  PostHousekeeping();
}

// Lookups.

FrameElement* FramesDocument::FindFrameById(int frame_id) const {
  return GetFramesRoot() ? GetFramesRoot()->FindById(frame_id) : nullptr;
}

FrameElement* FramesDocument::FindFrameByElement(const HtmlElement& element) const {
  const std::optional<int> id = element.FindNumberAttr(InternalAttr::FrameId);
  FrameElement* frame = id ? FindFrameById(*id) : nullptr;
  return frame && frame->GetElement() == &element ? frame : nullptr;
}

std::optional<int> FramesDocument::FindFrameIdByName(WideView name) const {
  const FrameElement* frame = GetFramesRoot() ? GetFramesRoot()->FindByName(name) : nullptr;
  return frame ? std::optional(frame->GetFrameId()) : std::nullopt;
}

DocumentManager* FramesDocument::FindManagerById(int frame_id) const {
  if (frame_id == GetFrameId()) return GetDocManager();
  const FrameElement* frame = FindFrameById(frame_id);
  return frame ? frame->GetDocManager() : nullptr;
}

FramesDocument* FramesDocument::GetSubDocumentById(int frame_id) {
  if (frame_id == GetFrameId()) return this;
  const FrameElement* frame = FindFrameById(frame_id);
  return frame ? frame->GetCurrentDocument() : nullptr;
}

bool FramesDocument::ContainsDocument(const FramesDocument& document) const {
  return &document == this || (!document.IsTopDocument() && ContainsDocument(*document.GetParentDocument()));
}

int FramesDocument::CountFrames() const { return static_cast<int>(VisibleFrames(*this).size()); }

FrameElement* FramesDocument::GetNthFrame(int number) const {
  const std::vector<FrameElement*> frames = VisibleFrames(*this);
  return number >= 1 && static_cast<size_t>(number) <= frames.size() ? frames[static_cast<size_t>(number - 1)]
                                                                     : nullptr;
}

// The history of the frames.

void FramesDocument::RemoveHistoryFrom(int number) {
  for (DocumentManager* manager : FrameManagers(*this)) manager->RemoveHistoryFrom(number);
}

void FramesDocument::RemoveHistoryUpTo(int number) {
  for (DocumentManager* manager : FrameManagers(*this)) manager->RemoveHistoryUpTo(number);
}

void FramesDocument::GoToHistoryNumber(int number, bool check_freshness) {
  for (DocumentManager* manager : FrameManagers(*this)) manager->GoToHistoryNumber(number, check_freshness);
}

int FramesDocument::GetHistoryValue() const {
  for (const DocumentManager* manager : FrameManagers(*this)) {
    if (const int frame_id = manager->GetActiveFrameId(); frame_id != kTopFrameId) return frame_id;
  }
  return kTopFrameId;
}

void FramesDocument::SetHistoryValue(int value) {
  for (DocumentManager* manager : FrameManagers(*this)) manager->SetActiveFrameId(value);
}

}  // namespace torvi
