#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/document_frame_tree.h"
#include "forms/history/element_locator.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class FrameElement;
class FramesDocument;
class HtmlElement;
class Url;

/// The frames inside one document: the nodes of its frameset, or the inline frames that its elements show, and the
/// frames that have left the page and wait to be deleted. A document has one or the other root, never both.
///
/// The lookups by id and by name reach into the frames' own documents, so the top document's tree sees the window.
class FrameTree final : public DocumentFrameTree {
 public:
  FrameTree();
  FrameTree(const FrameTree&) = delete;
  FrameTree& operator=(const FrameTree&) = delete;
  ~FrameTree();

  bool IsFrameset() const override { return frameset_root_ != nullptr; }
  bool HasInlineFrames() const override { return inline_frames_root_ != nullptr; }
  FrameElement* GetFramesetRoot() const { return frameset_root_.get(); }
  FrameElement* GetInlineFramesRoot() const { return inline_frames_root_.get(); }
  /// The root of the frameset, else of the inline frames; null when the document has no frames.
  FrameElement* GetRoot() const { return frameset_root_ ? frameset_root_.get() : inline_frames_root_.get(); }

  /// Takes the place of the inline frames, which a frameset does not have.
  FrameElement& SetFramesetRoot(std::unique_ptr<FrameElement> root);
  FrameElement& SetInlineFramesRoot(std::unique_ptr<FrameElement> root);
  void DeleteFrameset();
  void DeleteInlineFrames();

  FrameElement* FindById(int frame_id) const;
  /// The frame that the element shows; null when its frame id names none, or a frame of another element.
  FrameElement* FindByElement(const HtmlElement& element) const;
  std::optional<int> FindIdByName(WideView name) const;
  /// The current document of the element's frame; null when the element has no frame or the frame no document.
  DocumentParts* FindDocumentOf(const HtmlElement& element) const override;

  void UpdateFrameOf(const HtmlElement& element) const override;
  bool LoadInFrameOf(const HtmlElement& element, const Url& url, const Url& referrer) const override;
  void LoadNewFramesOf(const HtmlElement& element) const override;
  /// The current documents of the frames, in tree order, without entering them.
  std::vector<FramesDocument*> GetDocuments() const;
  /// The current documents of the frameset's frames, in the order of the frameset; empty for a document that is no
  /// frameset.
  std::vector<FramesDocument*> GetFramesetDocuments() const;
  std::vector<DocumentParts*> GetDocumentParts() const override;
  std::vector<DocumentParts*> GetFramesetDocumentParts() const override;
  /// The frames that the user sees, in focus order, looking through framesets inside frames.
  std::vector<FrameElement*> GetVisibleFrames() const;
  /// Counted from 1; null outside the visible frames.
  FrameElement* GetNthVisibleFrame(int number) const;
  /// Each frame costs a view and a document, and framesets that load each other multiply, so a tree has a limit.
  bool IsFull() const;
  /// Frame ids are unique in a window, which is why a tab's top document hands them out.
  int AllocateId() { return next_id_++; }

  /// Keeps a frame that has left the page until it is safe to delete, since its own code may be on the stack.
  void KeepForDeletion(std::unique_ptr<FrameElement> frame);
  /// Deletes the kept frames for which `idle` holds.
  void DeleteKept(const std::function<bool(const FrameElement&)>& idle);
  void DeleteAllKept();

  /// Keeps the inline frames that the tree's elements show aside, with the state that history saves of the page, so
  /// that the tree parsed anew takes them back with their documents.
  void SaveInlineFrames();
  /// The inline frame that was saved for the element in its place, if any.
  std::unique_ptr<FrameElement> TakeSavedInlineFrame(const HtmlElement& element);
  void DropSavedInlineFrames() override;

 private:
  std::unique_ptr<FrameElement> frameset_root_;
  std::unique_ptr<FrameElement> inline_frames_root_;
  std::vector<std::unique_ptr<FrameElement>> kept_for_deletion_;
  std::vector<std::pair<ElementLocator, std::unique_ptr<FrameElement>>> saved_inline_frames_;
  int next_id_ = 1;
};

}  // namespace torvi
