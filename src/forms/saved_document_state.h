#pragma once

#include <memory>

namespace torvi {

class FrameElement;
class FramesDocument;
class HtmlElement;

/// What the user had done to a document that history has left: control values, focus, selection, and the documents of
/// its inline frames. It finds its elements again in a newly parsed tree.
class SavedDocumentState {
 public:
  static std::unique_ptr<SavedDocumentState> Save(FramesDocument& document);
  ~SavedDocumentState();

  void RestoreFocusAndSelection(FramesDocument& document);
  /// False when a "change" handler must run before the rest can be restored.
  bool RestoreFormValues(FramesDocument& document);

  void SaveInlineFrame(const HtmlElement& element, std::unique_ptr<FrameElement> frame);
  /// The frame that was saved for the element in this place, if any.
  std::unique_ptr<FrameElement> TakeInlineFrame(const HtmlElement& element);
};

}  // namespace torvi
