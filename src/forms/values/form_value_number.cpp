#include "forms/values/form_value_number.h"

#include <cmath>

#include "document/html_element.h"
#include "forms/validation/form_validation.h"
#include "widgets/values/number_stepping.h"

namespace torvi {
namespace {

std::optional<double> ParseFinite(WideView text) {
  const std::optional<double> number = ParseNumberText(text);
  return number && std::isfinite(*number) ? number : std::nullopt;
}

}  // namespace

std::unique_ptr<FormValueNumber> FormValueNumber::Create(const HtmlElement& element) {
  auto value = std::make_unique<FormValueNumber>();
  value->number_ = ParseFinite(element.GetTextAttr(HtmlAttr::Value));
  return value;
}

Status FormValueNumber::SetFromText(WideView text) {
  if (text.empty()) {
    number_.reset();
    return STATUS_OK;
  }
  const std::optional<double> number = ParseFinite(text);
  if (!number) return STATUS_ERROR;
  number_ = number;
  return STATUS_OK;
}

WideString FormValueNumber::GetValueText(const HtmlElement&) const {
  if (const FormObject* object = bound_object()) return object->GetFormWidgetValue();
  return number_ ? FormatNumber(*number_) : WideString();
}

Status FormValueNumber::SetValueText(HtmlElement&, WideView text) {
  RETURN_IF_ERROR(SetFromText(text));
  if (FormObject* object = bound_object()) object->SetFormWidgetValue(text);
  return STATUS_OK;
}

void FormValueNumber::RestoreDefault(HtmlElement& element) {
  const WideView text = element.GetTextAttr(HtmlAttr::Value);
  IgnoreStatus(SetValueText(element, ParseFinite(text) ? text : WideView()));
}

Status FormValueNumber::StepUpDown(HtmlElement& element, int steps) {
  if (const FormObject* object = bound_object()) IgnoreStatus(SetFromText(object->GetFormWidgetValue()));
  if (!number_) return STATUS_NOT_SUPPORTED;
  double stepped = *number_;
  RETURN_IF_ERROR(StepValue(stepped, ReadNumberAttributes(element), steps, StepMode::Strict));
  const WideString text = FormatNumber(stepped);
  constexpr ValidityFlags kOutOfBounds{Validity::RangeUnderflow, Validity::RangeOverflow, Validity::StepMismatch};
  if (FormComputeValidity(element, text).Has(kOutOfBounds)) return STATUS_BAD_ARGUMENT;
  return SetValueText(element, text);
}

void FormValueNumber::WriteToWidget(FormObject& object) {
  if (number_) object.SetFormWidgetValue(FormatNumber(*number_));
}

void FormValueNumber::ReadFromWidget(const FormObject& object) { number_ = ParseFinite(object.GetFormWidgetValue()); }

}  // namespace torvi
