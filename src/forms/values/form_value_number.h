#pragma once

#include <optional>

#include "forms/form_values.h"

namespace torvi {

/// The value of a number or range INPUT: a finite number, or none.
class FormValueNumber final : public FormValue {
 public:
  static std::unique_ptr<FormValueNumber> Create(const HtmlElement& element);

  FormValueNumber() : FormValue(FormValueKind::Number) {}
  FormValueNumber(const FormValueNumber&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return CopyOf(*this); }
  WideString GetValueText(const HtmlElement& element) const override;
  /// STATUS_ERROR, and no change, for a text that is not a finite number. An empty text clears the value.
  Status SetValueText(HtmlElement& element, WideView text) override;
  /// STATUS_NOT_SUPPORTED without a value or a step; STATUS_BAD_ARGUMENT when the result would be out of bounds.
  Status StepUpDown(HtmlElement& element, int steps) override;

 private:
  Status SetFromText(WideView text);
  void RestoreDefault(HtmlElement& element) override;
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;

  std::optional<double> number_;
};

}  // namespace torvi
