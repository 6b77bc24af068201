#pragma once

#include <optional>

#include "forms/form_values.h"
#include "widgets/values/date_values.h"

namespace torvi {

/// The value of a date, week, month, time, datetime or datetime-local INPUT.
class FormValueDateTime final : public FormValue {
 public:
  enum class SubKind : uint8_t { DateTime, Date, Week, Month, Time, DateTimeLocal };

  static std::unique_ptr<FormValueDateTime> Create(const HtmlElement& element, InputType type);
  /// The sub-kind of an input type; datetime-local for any type that is no date or time.
  static SubKind SubKindOf(InputType type);

  explicit FormValueDateTime(SubKind sub_kind) : FormValue(FormValueKind::DateTime), sub_kind_(sub_kind) {}
  FormValueDateTime(const FormValueDateTime&) = default;

  SubKind sub_kind() const { return sub_kind_; }
  std::unique_ptr<FormValue> CloneValue() const override { return CopyOf(*this); }
  WideString GetValueText(const HtmlElement& element) const override;
  /// STATUS_ERROR, and no change, for a text that is not of the type's form. An empty text clears the value.
  Status SetValueText(HtmlElement& element, WideView text) override;
  /// STATUS_NOT_SUPPORTED without a value or a step; STATUS_BAD_ARGUMENT when the result would be out of bounds.
  Status StepUpDown(HtmlElement& element, int steps) override;

  /// The text in the sub-kind's canonical form.
  static WideString Print(SubKind sub_kind, const DateTimeValue& value);
  static std::optional<DateTimeValue> Parse(SubKind sub_kind, WideView text);
  /// On the sub-kind's scale: milliseconds since 1970 (months since 1970 for a month, since midnight for a time).
  static double ToNumber(SubKind sub_kind, const DateTimeValue& value);
  static DateTimeValue FromNumber(SubKind sub_kind, double number);

 private:
  Status SetFromText(WideView text);
  void RestoreDefault(HtmlElement& element) override;
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;

  SubKind sub_kind_;
  std::optional<DateTimeValue> value_;
};

}  // namespace torvi
