#pragma once

namespace torvi {

class DocumentManager;
class FramesDocument;
class Tab;

/// Walks the DocumentManagers below a window or a document in tree order: `while (it.Next()) it.GetDocument()`.
class DocumentTreeIterator {
 public:
  explicit DocumentTreeIterator(Tab& window);
  explicit DocumentTreeIterator(FramesDocument& document);

  /// The first step yields the starting point itself.
  DocumentTreeIterator& IncludeStart();
  DocumentTreeIterator& IncludeEmptyFrames();

  bool Next(bool skip_children = false);
  DocumentManager* GetManager() const { return current_; }
  FramesDocument* GetDocument() const;

 private:
  DocumentManager* start_;
  DocumentManager* current_;
  bool yield_start_ = false;
  bool include_inline_frames_ = true;
  bool include_empty_frames_ = false;
};

}  // namespace torvi
