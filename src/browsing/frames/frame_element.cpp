// A node of the frame tree: its making, its links and its state.

#include "browsing/frames/frame_element.h"

#include <algorithm>
#include <ranges>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/display_prefs.h"
#include "script/es_host_object.h"

namespace torvi {
namespace {

constexpr int kDefaultMargin = 5;
constexpr int kDefaultBorder = 2;
constexpr int kMaximumBorder = 1000;

/// The CLASSID of an OBJECT whose PARAM "RM" chooses the layout mode of the document that it shows.
constexpr std::string_view kRenderModeMarker = "urn:torvi:render-mode";

/// Scripts find a document's frames by name among their globals, and reads keep what a global name found.
void FramesChanged() { EsHostObject::AnswersChanged(); }

}  // namespace

FrameElement::FrameElement(FramesDocument& owner, Role role, HtmlElement* element, MultiLength length,
                           const FrameElement* parent)
    : owner_(owner), role_(role), frame_id_(owner.GetTopFrameDocument()->GetFrameTree().AllocateId()) {
  SetElement(element);
  Reset(length, parent);
  manager_ = std::make_unique<DocumentManager>(*owner.GetTab(), this, &owner);
  MakeDevice();
}

void FrameElement::MakeDevice() {
  if (device_ || is_frameset_ || !owner_.GetVisualDevice()) return;
  device_ = PaintDevice::Create(*manager_, GetScrollingMode());
  device_->SetScale(manager_->GetTab()->GetScale());
  device_->SetTextScale(manager_->GetTab()->GetTextScale());
  manager_->SetVisualDevice(device_.get());
}

FrameElement::~FrameElement() {
  FramesChanged();
  being_destroyed_ = true;
  owner_.GetActiveFrames().ForgetFrame(*this);
  children_.clear();
  // The documents need the view to the last, and the view needs the manager.
  manager_->Clear();
  manager_->SetVisualDevice(nullptr);
  device_.reset();
}

void FrameElement::SetElement(HtmlElement* element) {
  FramesChanged();
  element_ = element;
  if (!element) return;
  element->SetAttr(InternalAttr::FrameId, AttrValue::Number(frame_id_));
  name_ = element->GetNameAttr();
  id_text_ = element->GetId();
  ReadRenderModeHint();
}

void FrameElement::SetName(WideView name) {
  FramesChanged();
  name_ = name;
}

HtmlElement* FrameElement::GetElementActual() const {
  return element_ && !element_->IsActual() ? element_->ParentActual() : element_;
}

void FrameElement::Reset(MultiLength length, const FrameElement* parent) {
  FramesChanged();
  length_ = length;
  rect_ = {};
  is_frameset_ = !element_ || element_->IsMatchingType(ElementType::Frameset);
  no_resize_ = is_frameset_ || element_->GetBoolAttr(HtmlAttr::Noresize);
  ReadBorder(parent);
  if (is_frameset_) return;
  scrolling_ = element_->IsMatchingType(ElementType::Img) ? FrameScrolling::No : element_->GetScrolling();
  margins_ = {element_->GetNumberAttr(HtmlAttr::Marginwidth, kDefaultMargin),
              element_->GetNumberAttr(HtmlAttr::Marginheight, kDefaultMargin)};
  if (device_) device_->GetScroller().SetScrollingMode(GetScrollingMode());
}

void FrameElement::ReadBorder(const FrameElement* parent) {
  border_ = parent ? parent->border_ : kDefaultBorder;
  frame_border_ = !parent || parent->frame_border_;
  if (!element_) return;
  std::optional<int> width = element_->FindNumberAttr(HtmlAttr::Framespacing);
  if (!width) width = element_->FindNumberAttr(HtmlAttr::Border);
  if (width) border_ = std::clamp(*width, 0, kMaximumBorder);
  if (width == 0) frame_border_ = false;
  if (element_->HasAttr(HtmlAttr::Frameborder)) frame_border_ = element_->GetBoolAttr(HtmlAttr::Frameborder);
}

void FrameElement::UpdateMargins(const HtmlElement& element) {
  margins_ = {std::max(element.GetNumberAttr(HtmlAttr::Marginwidth, kDefaultMargin), 1),
              std::max(element.GetNumberAttr(HtmlAttr::Marginheight, kDefaultMargin), 1)};
}

ScrollingMode FrameElement::GetScrollingMode() const {
  // Merged frames scroll as one page.
  if (owner_.GetDisplayMode().GetMode().AreFramesStacked() ||
      (owner_.GetDisplayMode().GetMode().AreFramesSmart() && !IsInlineFrame()))
    return ScrollingMode::Never;
  if (scrolling_ == FrameScrolling::Auto) return ScrollingMode::Automatic;
  return scrolling_ == FrameScrolling::Yes ? ScrollingMode::Always : ScrollingMode::Never;
}

void FrameElement::ReadRenderModeHint() {
  mode_hint_.reset();
  if (!element_ || !element_->IsMatchingType(ElementType::Object) ||
      !EqualsIgnoreCase(element_->GetTextAttr(HtmlAttr::Classid), kRenderModeMarker)) {
    return;
  }
  for (const HtmlElement& child : ActualChildren(*element_)) {
    if (!child.IsMatchingType(ElementType::Param) || !EqualsIgnoreCase(child.GetNameAttr(), "RM")) continue;
    const WideView value = child.GetTextAttr(HtmlAttr::Value);
    const bool names_mode = value.size() == 1 && value[0] >= u'1' && value[0] <= u'4';
    mode_hint_ = names_mode ? static_cast<LayoutMode>(value[0] - u'0') : LayoutMode::Normal;
  }
}

LayoutMode FrameElement::GetLayoutMode() const { return mode_hint_.value_or(owner_.GetDisplayMode().GetMode().layout); }
FramesDocument* FrameElement::GetOwnerFramesetTop() const { return owner_.GetFramesetTop(); }
FramesDocument* FrameElement::GetCurrentDocument() const { return manager_ ? manager_->GetCurrentDocument() : nullptr; }
DocumentParts& FrameElement::GetOwnerParts() const { return owner_; }
DocumentParts* FrameElement::GetCurrentParts() const { return GetCurrentDocument(); }

// The tree.

FrameElement* FrameElement::GetParentAcrossDocuments() const { return parent_ ? parent_ : owner_.GetFrameElement(); }

size_t FrameElement::IndexInParent() const {
  const FrameList& siblings = parent_->children_;
  return static_cast<size_t>(std::ranges::find(siblings, this, &std::unique_ptr<FrameElement>::get) - siblings.begin());
}

FrameElement* FrameElement::NextSibling() const {
  return parent_ && parent_->children_.back().get() != this ? parent_->children_[IndexInParent() + 1].get() : nullptr;
}

FrameElement* FrameElement::PrevSibling() const {
  return parent_ && parent_->children_.front().get() != this ? parent_->children_[IndexInParent() - 1].get() : nullptr;
}

FrameElement* FrameElement::FirstLeaf() { return children_.empty() ? this : children_.front()->FirstLeaf(); }
FrameElement* FrameElement::LastLeaf() { return children_.empty() ? this : children_.back()->LastLeaf(); }

FrameElement* FrameElement::NextLeaf() {
  if (FrameElement* next = NextSibling()) return next->FirstLeaf();
  return parent_ ? parent_->NextLeaf() : nullptr;
}

FrameElement* FrameElement::PrevLeaf() {
  if (FrameElement* previous = PrevSibling()) return previous->LastLeaf();
  return parent_ ? parent_->PrevLeaf() : nullptr;
}

FrameElement& FrameElement::AppendChild(std::unique_ptr<FrameElement> child) {
  FramesChanged();
  FrameElement& appended = *children_.emplace_back(std::move(child));
  appended.parent_ = this;
  return appended;
}

std::unique_ptr<FrameElement> FrameElement::RemoveChild(FrameElement& child) {
  FramesChanged();
  const auto position = children_.begin() + static_cast<ptrdiff_t>(child.IndexInParent());
  std::unique_ptr<FrameElement> removed = std::move(*position);
  children_.erase(position);
  removed->parent_ = nullptr;
  return removed;
}

void FrameElement::MoveChildrenToList(FrameList& list) {
  FramesChanged();
  for (std::unique_ptr<FrameElement>& child : std::exchange(children_, {})) {
    child->parent_ = nullptr;
    child->MoveChildrenToList(list);
    list.push_back(std::move(child));
  }
}

std::vector<FrameElement*> FrameElement::GetSubtree() {
  std::vector<FrameElement*> nodes;
  AppendSubtree(nodes);
  return nodes;
}

void FrameElement::AppendSubtree(std::vector<FrameElement*>& nodes) {
  nodes.push_back(this);
  for (const auto& child : children_) child->AppendSubtree(nodes);
}

FrameElement* FrameElement::Find(const std::function<bool(const FrameElement&)>& wanted) {
  if (wanted(*this)) return this;
  if (const FramesDocument* document = GetCurrentDocument(); document && document->GetFrameTree().GetRoot()) {
    return document->GetFrameTree().GetRoot()->Find(wanted);
  }
  for (const auto& child : children_) {
    if (FrameElement* found = child->Find(wanted)) return found;
  }
  return nullptr;
}

FrameElement* FrameElement::FindById(int frame_id) {
  return Find([frame_id](const FrameElement& frame) { return frame.frame_id_ == frame_id; });
}

FrameElement* FrameElement::FindByName(WideView name) {
  if (name.empty()) return nullptr;
  return Find([name](const FrameElement& frame) {
    return !frame.is_frameset_ && (frame.name_.empty() ? frame.id_text_ : frame.name_) == name;
  });
}

void FrameElement::CollectFrames(std::vector<FrameElement*>& frames) {
  const FramesDocument* document = GetCurrentDocument();
  FrameElement* inner = document ? document->GetFrameTree().GetFramesetRoot() : nullptr;
  if (!is_frameset_ && !inner) frames.push_back(this);
  if (inner) inner->CollectFrames(frames);
  for (const auto& child : children_) child->CollectFrames(frames);
}

// The focus order.

namespace {

bool HasShownView(const FrameElement& frame) {
  const PaintDevice* device = frame.GetVisualDevice();
  return device && device->GetViews().IsShown();
}

FrameElement* FramesetShownIn(const FrameElement& frame) {
  const FramesDocument* document = frame.GetCurrentDocument();
  return document ? document->GetFrameTree().GetFramesetRoot() : nullptr;
}

FrameElement* InlineFramesShownIn(const FrameElement& frame) {
  const FramesDocument* document = frame.GetCurrentDocument();
  return document ? document->GetFrameTree().GetInlineFramesRoot() : nullptr;
}

}  // namespace

FrameElement* FrameElement::FirstFocusableInside() {
  if (const FrameElement* inline_frames = InlineFramesShownIn(*this)) {
    for (const auto& frame : inline_frames->children_) {
      if (!HasShownView(*frame)) continue;
      FrameElement* inner = FramesetShownIn(*frame);
      if (!inner) return frame.get();
      if (FrameElement* found = inner->FirstFocusableInside()) return found;
    }
  }
  for (FrameElement* node = children_.empty() ? nullptr : children_.front().get(); node;
       node = node->children_.empty() ? nullptr : node->children_.front().get()) {
    if (!HasShownView(*node)) continue;
    FrameElement* inner = FramesetShownIn(*node);
    return inner ? inner->FirstFocusableInside() : node;
  }
  return nullptr;
}

FrameElement* FrameElement::NextFocusable() {
  if (FrameElement* found = FirstFocusableInside()) return found;
  for (FrameElement* node = this; node; node = node->GetParentAcrossDocuments()) {
    FrameElement* sibling = node->NextSibling();
    if (!sibling) continue;
    if (FrameElement* inner = FramesetShownIn(*sibling)) return inner->NextFocusable();
    return HasShownView(*sibling) ? sibling : sibling->NextFocusable();
  }
  return nullptr;
}

FrameElement* FrameElement::LastFocusableInside() {
  FrameElement* position = this;
  for (FrameElement* node = children_.empty() ? nullptr : children_.back().get(); node;
       node = node->children_.empty() ? nullptr : node->children_.back().get()) {
    if (!HasShownView(*node)) {
      position = node;
      continue;
    }
    FrameElement* inner = FramesetShownIn(*node);
    return inner ? inner->LastFocusableInside() : node;
  }
  if (FrameElement* frameset = FramesetShownIn(*position)) {
    if (FrameElement* found = frameset->LastFocusableInside()) return found;
  }
  if (const FrameElement* inline_frames = InlineFramesShownIn(*position)) {
    for (const auto& frame : std::views::reverse(inline_frames->children_)) {
      if (!HasShownView(*frame)) continue;
      FrameElement* inner = FramesetShownIn(*frame);
      if (!inner) return frame.get();
      if (FrameElement* found = inner->LastFocusableInside()) return found;
    }
  }
  return nullptr;
}

FrameElement* FrameElement::LastFocusable() {
  FrameElement* last = this;
  while (FrameElement* found = last->LastFocusableInside()) last = found;
  return last;
}

FrameElement* FrameElement::PrevFocusable() {
  for (FrameElement* node = this; node; node = node->GetParentAcrossDocuments()) {
    if (node != this && HasShownView(*node) && node->GetCurrentDocument() && !FramesetShownIn(*node)) return node;
    if (FrameElement* sibling = node->PrevSibling()) return sibling->LastFocusable();
  }
  return nullptr;
}

// State.

bool FrameElement::AllLoaded() const {
  return manager_->IsCurrentDocumentLoaded() && std::ranges::all_of(children_, &FrameElement::AllLoaded);
}

void FrameElement::CheckLoaded() {
  if (hidden_ || !AllLoaded()) return;
  if (parent_) {
    parent_->CheckLoaded();
  } else {
    owner_.GetLoadProgress().FinishLoading();
  }
}

void FrameElement::SetCurrent(bool current) {
  if (!current) {
    owner_.GetActiveFrames().ForgetFrame(*this);
    // Nobody would hear how its load went on.
    interrupted_ = manager_->GetLoadState() != LoadState::Idle;
  }
  manager_->SetCallBacks(current);
  UpdateViewVisibility(current);
  FramesDocument* document = GetCurrentDocument();
  if (document) document->SetAsCurrentDocument(current);
  if (!current && interrupted_) manager_->StopLoading();
  if (current && std::exchange(interrupted_, false) && !document) Load();
  for (const auto& child : children_) child->SetCurrent(current);
}

void FrameElement::SetActive(bool active) {
  if (!device_) return;
  if (DisplayPrefs::Get().Boolean(DisplayPref::FramesShowActive, owner_.GetHostName())) device_->InvalidateAll();
  InputContext& view = device_->GetViews().GetInputContext();
  if (active && !view.IsFocused() && !view.HasFocusedDescendant()) view.SetFocus(FocusReason::Activate);
}

void FrameElement::StopLoading(bool finish) {
  for (FrameElement* node : GetSubtree()) {
    if (!node->is_frameset_) node->manager_->StopLoading({.finish_document = finish});
  }
}

void FrameElement::FreeCachedData(FreeExtent extent) {
  if (FramesDocument* document = GetCurrentDocument()) document->Free(extent);
  for (const auto& child : children_) child->FreeCachedData(extent);
}

void FrameElement::DropViews() {
  for (FrameElement* frame : GetSubtree()) {
    if (!frame->device_) continue;
    frame->manager_->SetVisualDevice(nullptr);
    frame->device_.reset();
  }
}

void FrameElement::MakeViews() {
  // Parents come first, so that each frame finds the device of the document that holds it.
  for (FrameElement* frame : GetSubtree()) frame->MakeDevice();
}

}  // namespace torvi
