#pragma once

#include "forms/form_values.h"

namespace torvi {

/// The value of a hidden INPUT and of every button, which is the value attribute. A button shows it as its label.
class FormValueFromAttribute final : public FormValue {
 public:
  FormValueFromAttribute() : FormValue(FormValueKind::FromAttribute) {}
  FormValueFromAttribute(const FormValueFromAttribute&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return std::make_unique<FormValueFromAttribute>(); }
  WideString GetValueText(const HtmlElement& element) const override;
  /// Sets the value attribute; a null text removes it.
  Status SetValueText(HtmlElement& element, WideView text) override;

 private:
  void WriteToWidget(FormObject& object) override;
};

}  // namespace torvi
