#pragma once

#include "forms/form_object.h"

namespace torvi {

/// The object of an INPUT of any type but file, hidden and image: an edit field, a button, a check box or radio
/// button, a date, time or number field, or a slider.
class FormObjectInput final : public FormObject {
 public:
  static std::unique_ptr<FormObjectInput> Create(DocumentParts& document, HtmlElement& element,
                                                 const LayoutProperties& style);

  FormObjectInput(DocumentParts& document, HtmlElement& element, InputType type)
      : FormObject(document, element), type_(type) {}

  std::optional<InputType> GetInputType() const override { return type_; }
  bool FitsElement() const override;
  /// Empty for an unchecked check box or radio button, and for a date or time field without a value.
  WideString GetFormWidgetValue(bool for_submission = false) const override;
  void SetFormWidgetValue(WideView text) override;
  void Configure() override;
  void Click() override;

 private:
  bool TakesReadOnly() const override;
  Size GetBaseSize(const LayoutProperties& style) override;
  Size GetWidgetGrid() const override;
  Size AdjustPreferredSize(Size wanted) override;
  static OwnedWidget MakeWidget(InputType type);
  /// The widget of a date, time or number input; null for any other type.
  static OwnedWidget MakeTypedFieldWidget(InputType type);
  void ConfigureDateField();
  void ConfigureTimeField();
  void ConfigureDateTimeField();
  void ConfigureNumberField();
  void ConfigureRange(bool first_time);
  bool IsCheck() const { return type_ == InputType::Checkbox || type_ == InputType::Radio; }

  const InputType type_;
  bool configured_ = false;
};

}  // namespace torvi
