#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "document/attributes/attr_keywords.h"
#include "forms/history/element_locator.h"

namespace torvi {

class FormValue;
class DocumentParts;
class HtmlElement;

/// What the user had done to a document that history has left: control values, focus and selection. It finds its
/// elements again in a newly parsed tree.
class SavedDocumentState {
 public:
  /// Passwords are never kept. Raises when memory runs out.
  static std::unique_ptr<SavedDocumentState> Save(DocumentParts& document);
  ~SavedDocumentState();

  void RestoreFocusAndSelection(DocumentParts& document);
  /// False when a "change" handler must run before the rest can be restored.
  bool RestoreFormValues(DocumentParts& document);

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

  SavedDocumentState() = default;
  void SaveControl(DocumentParts& document, HtmlElement& control);
  /// True when the control now differs from what it was.
  bool RestoreControl(HtmlElement& control, SavedFormValue& saved);

  ElementLocator current_element_;
  ElementLocator highlighted_element_;
  std::optional<std::pair<ElementLocator, ElementLocator>> selection_;
  std::vector<SavedFormValue> values_;  ///< By the order of their changes.
};

}  // namespace torvi
