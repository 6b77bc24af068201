#pragma once

#include "document/html_element.h"
#include "forms/form_object.h"

namespace torvi {

/// The object of a TEXTAREA.
class FormObjectTextArea final : public FormObject {
 public:
  static std::unique_ptr<FormObjectTextArea> Create(DocumentParts& document, HtmlElement& element,
                                                    const LayoutProperties& style);

  FormObjectTextArea(DocumentParts& document, HtmlElement& element) : FormObject(document, element) {}

  /// With `for_submission`, a hard-wrapped text area breaks its lines where they wrap.
  WideString GetFormWidgetValue(bool for_submission = false) const override;
  Point GetScrollPosition() const override;
  void SetScrollPosition(Point position) override;
  std::optional<Size> GetScrollSize() const override;

 private:
  bool TakesReadOnly() const override { return true; }
  void ApplyKindStyle(const LayoutProperties& style) override;
  Size GetBaseSize(const LayoutProperties&) override { return {}; }
  Size GetWidgetGrid() const override;
};

/// The object of a file INPUT. Its text comes from the user's choice in the file dialog.
class FormObjectFile final : public FormObject {
 public:
  static std::unique_ptr<FormObjectFile> Create(DocumentParts& document, HtmlElement& element,
                                                const LayoutProperties& style);

  FormObjectFile(DocumentParts& document, HtmlElement& element) : FormObject(document, element) {}

  std::optional<InputType> GetInputType() const override { return InputType::File; }
  bool FitsElement() const override;

 private:
  Size GetBaseSize(const LayoutProperties& style) override;
  Size GetWidgetGrid() const override { return {GetElement().GetNumberAttr(HtmlAttr::Size), 0}; }
};

}  // namespace torvi
