#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "document/attributes/attr_keywords.h"
#include "forms/history/element_locator.h"

namespace torvi {

class FormValue;
class FrameElement;
class FramesDocument;
class HtmlElement;

/// What the user had done to a document that history has left: control values, focus, selection, and the documents of
/// its inline frames. It finds its elements again in a newly parsed tree.
class SavedDocumentState {
 public:
  /// Passwords are never kept. Raises when memory runs out.
  static std::unique_ptr<SavedDocumentState> Save(FramesDocument& document);
  ~SavedDocumentState();

  void RestoreFocusAndSelection(FramesDocument& document);
  /// False when a "change" handler must run before the rest can be restored.
  bool RestoreFormValues(FramesDocument& document);

  void SaveInlineFrame(const HtmlElement& element, std::unique_ptr<FrameElement> frame);
  /// The frame that was saved for the element in this place, if any.
  std::unique_ptr<FrameElement> TakeInlineFrame(const HtmlElement& element);

 private:
  /// An OPTION that was selected.
  struct SavedOption {
    int position = 0;
    std::optional<WideString> value;
    WideString text;
  };
  struct SavedFormValue {
    ElementLocator locator;
    InputType input_type{};
    std::unique_ptr<FormValue> value;
    int order = -1;
    bool fires_change = false;
    std::vector<SavedOption> options;
  };
  struct SavedInlineFrame {
    ElementLocator locator;
    std::unique_ptr<FrameElement> frame;
  };

  SavedDocumentState() = default;
  void SaveControl(FramesDocument& document, HtmlElement& control);
  /// True when the control now differs from what it was.
  bool RestoreControl(HtmlElement& control, SavedFormValue& saved);

  ElementLocator current_element_;
  ElementLocator highlighted_element_;
  std::optional<std::pair<ElementLocator, ElementLocator>> selection_;
  std::vector<SavedFormValue> values_;  ///< By the order of their changes.
  std::vector<SavedInlineFrame> inline_frames_;
};

}  // namespace torvi
