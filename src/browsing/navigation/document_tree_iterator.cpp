/*
 * Walks a tree of frames depth first, parents before children, by moving from one DocumentManager
 * to the next. Next goes down into the current document's frames, or else along to the next leaf,
 * climbing through parent documents as far as the starting point. Framesets are passed through,
 * and so are frames without a document unless they were asked for. After the last one the current
 * manager is null and Next keeps returning false.
 */
#include "browsing/navigation/document_tree_iterator.h"

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"

namespace torvi {

DocumentTreeIterator::DocumentTreeIterator(Tab& window) : start_(window.GetDocManager()), current_(start_) {}

DocumentTreeIterator::DocumentTreeIterator(FramesDocument& document)
    : start_(document.GetDocManager()), current_(start_) {}

DocumentTreeIterator& DocumentTreeIterator::IncludeStart() {
  yield_start_ = true;
  return *this;
}

DocumentTreeIterator& DocumentTreeIterator::IncludeEmptyFrames() {
  include_empty_frames_ = true;
  return *this;
}

FramesDocument* DocumentTreeIterator::GetDocument() const {
  return current_ ? current_->GetCurrentDocument() : nullptr;
}

bool DocumentTreeIterator::Next(bool skip_children) {
  if (std::exchange(yield_start_, false) && (include_empty_frames_ || GetDocument())) return true;
  while (current_) {
    // `skip_children` holds for the first round alone; frames passed over later are still
    // searched.
    const FramesDocument* document = std::exchange(skip_children, false) ? nullptr : GetDocument();
    FrameElement* root = !document                ? nullptr
                         : include_inline_frames_ ? document->GetFrameTree().GetRoot()
                                                  : document->GetFrameTree().GetFramesetRoot();
    FrameElement* next = root ? root->FirstLeaf() : nullptr;
    // Without children, the nearest ancestor with a following leaf supplies the next one. Stopping
    // at `start_` keeps the walk inside its subtree.
    for (const DocumentManager* done = current_; !next && done != start_;
         done = done->GetParentDocument()->GetDocManager()) {
      next = done->GetFrameElement()->NextLeaf();
    }
    current_ = next ? next->GetDocManager() : nullptr;
    if (next && !next->IsFrameset() && (include_empty_frames_ || GetDocument())) return true;
  }
  return false;
}

}  // namespace torvi
