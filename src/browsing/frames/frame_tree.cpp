/*
 * Holds the frames of one document and answers lookups on them by id, element, name or position.
 * Live frames hang from one of two roots, and GetRoot prefers the frameset. Frames can also sit
 * outside the roots in two lists: those saved until a newly parsed element claims them, and those
 * that have left the page and wait for deletion. Replacing or deleting a root first calls
 * RootsChanged, because scripts keep what a global name found.
 */
#include "browsing/frames/frame_tree.h"

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "script/es_host_object.h"

namespace torvi {
namespace {

constexpr size_t kMaxFramesInWindow = 1000;

/// Scripts find a document's frames by name among their globals, and reads keep what a global name found.
void RootsChanged() { EsHostObject::AnswersChanged(); }

}  // namespace

// The constructor and destructor are defined here because the header only declares FrameElement,
// and the unique_ptr members need the complete type to delete it.
FrameTree::FrameTree() = default;
FrameTree::~FrameTree() = default;

// `root` must not be null, since the result is dereferenced. Any inline frames are destroyed
// before the frameset moves in.
FrameElement& FrameTree::SetFramesetRoot(std::unique_ptr<FrameElement> root) {
  RootsChanged();
  inline_frames_root_.reset();
  frameset_root_ = std::move(root);
  return *frameset_root_;
}

FrameElement& FrameTree::SetInlineFramesRoot(std::unique_ptr<FrameElement> root) {
  RootsChanged();
  inline_frames_root_ = std::move(root);
  return *inline_frames_root_;
}

void FrameTree::SaveInlineFrames() {
  FrameElement* const root = inline_frames_root_.get();
  if (!root) return;
  for (FrameElement* frame : root->GetSubtree()) {
    HtmlElement* element = frame->GetElement();
    if (!element || !element->IsActual()) continue;
    // The frame lets go of its element and views before it leaves the root. The local `element` is
    // still needed below, to record the place by which the frame is found again.
    frame->SetElement(nullptr);
    frame->DropViews();
    saved_inline_frames_.emplace_back(ElementLocator(*element), root->RemoveChild(*frame));
  }
}

std::unique_ptr<FrameElement> FrameTree::TakeSavedInlineFrame(const HtmlElement& element) {
  const auto found =
      std::ranges::find_if(saved_inline_frames_, [&](const auto& saved) { return saved.first.Matches(element); });
  if (found == saved_inline_frames_.end()) return nullptr;
  // The frame is moved out before its entry is erased, as erasing invalidates `found`. With the
  // entry gone, a saved frame is handed out only once.
  std::unique_ptr<FrameElement> frame = std::move(found->second);
  saved_inline_frames_.erase(found);
  return frame;
}

void FrameTree::DropSavedInlineFrames() { saved_inline_frames_.clear(); }

void FrameTree::DeleteFrameset() {
  RootsChanged();
  frameset_root_.reset();
}
void FrameTree::DeleteInlineFrames() {
  RootsChanged();
  inline_frames_root_.reset();
}

FrameElement* FrameTree::FindById(int frame_id) const { return GetRoot() ? GetRoot()->FindById(frame_id) : nullptr; }

FrameElement* FrameTree::FindByElement(const HtmlElement& element) const {
  const std::optional<int> id = element.FindNumberAttr(InternalAttr::FrameId);
  FrameElement* frame = id ? FindById(*id) : nullptr;
  // The id attribute alone is no proof: the frame must also point back at this very element, or
  // the answer is null.
  return frame && frame->GetElement() == &element ? frame : nullptr;
}

DocumentParts* FrameTree::FindDocumentOf(const HtmlElement& element) const {
  const FrameElement* frame = FindByElement(element);
  return frame ? frame->GetCurrentDocument() : nullptr;
}

void FrameTree::UpdateFrameOf(const HtmlElement& element) const {
  if (FrameElement* frame = FindByElement(element)) {
    frame->SetName(element.GetNameAttr());
    frame->UpdateMargins(element);
  }
}

bool FrameTree::LoadInFrameOf(const HtmlElement& element, const Url& url, const Url& referrer) const {
  FrameElement* frame = FindByElement(element);
  if (!frame) return false;
  // A frame that already shows a document follows the address through that document's links; an
  // empty one has only its manager to open it.
  if (FramesDocument* shown = frame->GetCurrentDocument())
    shown->GetLinks().FollowUrl(url, referrer, {});
  else
    frame->GetDocManager()->OpenURL(url, referrer, {});
  return true;
}

void FrameTree::LoadNewFramesOf(const HtmlElement& element) const {
  if (FrameElement* frame = FindByElement(element)) frame->LoadNewFrames();
}

std::optional<int> FrameTree::FindIdByName(WideView name) const {
  const FrameElement* frame = GetRoot() ? GetRoot()->FindByName(name) : nullptr;
  return frame ? std::optional(frame->GetFrameId()) : std::nullopt;
}

std::vector<FramesDocument*> FrameTree::GetDocuments() const {
  std::vector<FramesDocument*> documents;
  if (!GetRoot()) return documents;
  for (const FrameElement* frame : GetRoot()->GetSubtree()) {
    if (FramesDocument* document = frame->GetCurrentDocument()) documents.push_back(document);
  }
  return documents;
}

std::vector<FramesDocument*> FrameTree::GetFramesetDocuments() const {
  std::vector<FramesDocument*> documents;
  if (!frameset_root_) return documents;
  // Walks from leaf to leaf, so the inner nodes of the frameset are passed over, while
  // GetDocuments visits the whole subtree.
  for (FrameElement* frame = frameset_root_->FirstLeaf(); frame; frame = frame->NextLeaf()) {
    if (FramesDocument* document = frame->GetCurrentDocument()) documents.push_back(document);
  }
  return documents;
}

std::vector<DocumentParts*> FrameTree::GetDocumentParts() const {
  const std::vector<FramesDocument*> documents = GetDocuments();
  // A vector of derived pointers does not convert to a vector of base pointers, so the range
  // constructor converts them one by one.
  return {documents.begin(), documents.end()};
}

std::vector<DocumentParts*> FrameTree::GetFramesetDocumentParts() const {
  const std::vector<FramesDocument*> documents = GetFramesetDocuments();
  return {documents.begin(), documents.end()};
}

std::vector<FrameElement*> FrameTree::GetVisibleFrames() const {
  std::vector<FrameElement*> frames;
  if (frameset_root_) frameset_root_->CollectFrames(frames);
  return frames;
}

FrameElement* FrameTree::GetNthVisibleFrame(int number) const {
  const std::vector<FrameElement*> frames = GetVisibleFrames();
  // The test for 1 comes first, so that zero or a negative number is never cast to an unsigned
  // one. With three frames, 3 gives the frame at index 2 and 4 gives null.
  return number >= 1 && static_cast<size_t>(number) <= frames.size() ? frames[static_cast<size_t>(number - 1)]
                                                                     : nullptr;
}

bool FrameTree::IsFull() const {
  size_t count = 0;
  // The predicate serves as a counter: it matches nothing until its thousandth call, so something
  // is found only in a tree with that many nodes to visit. Without a root the tree is not full.
  return GetRoot() && GetRoot()->Find([&count](const FrameElement&) { return ++count >= kMaxFramesInWindow; });
}

void FrameTree::KeepForDeletion(std::unique_ptr<FrameElement> frame) {
  // The reference is to the frame itself and not to its slot in the vector, so it stays valid when
  // the vector grows.
  FrameElement& removed = *kept_for_deletion_.emplace_back(std::move(frame));
  removed.SetElement(nullptr);
  removed.SetHidden();
  removed.SetCurrent(false);
}

void FrameTree::DeleteAllKept() { kept_for_deletion_.clear(); }

void FrameTree::DeleteKept(const std::function<bool(const FrameElement&)>& idle) {
  // Frames that `idle` turns down stay in the list for a later call.
  std::erase_if(kept_for_deletion_, [&idle](const std::unique_ptr<FrameElement>& frame) { return idle(*frame); });
}

}  // namespace torvi
