#include "forms/values/form_value_radio_check.h"

#include "document/html_element.h"
#include "forms/form_elements.h"
#include "forms/values/radio_groups.h"
#include "widgets/widget.h"

namespace torvi {

std::unique_ptr<FormValueRadioCheck> FormValueRadioCheck::Create(const HtmlElement& element) {
  auto value = std::make_unique<FormValueRadioCheck>();
  value->checked_ = value->group_has_checked_ = element.HasAttr(HtmlAttr::Checked);
  return value;
}

WideString FormValueRadioCheck::GetValueText(const HtmlElement& element) const {
  return WideString(element.GetValueAttr().value_or(u"on"));
}

bool FormValueRadioCheck::IsChecked(const HtmlElement&) const {
  const FormObject* object = bound_object();
  return object ? object->GetWidget().GetValue() != 0 : checked_;
}

void FormValueRadioCheck::Store(bool checked) {
  if (FormObject* object = bound_object())
    object->SetFormWidgetValue(checked ? u"true" : u"false");
  else
    checked_ = checked;
}

void FormValueRadioCheck::SetChecked(HtmlElement& element, bool checked, DocumentParts* document) {
  const bool was_checked = IsChecked(element);
  Store(checked);
  if (document && ElementIsInput(element, {InputType::Radio})) {
    if (checked) {
      group_has_checked_ = true;
      RadioUncheckOthersInGroup(*document, element);
    } else if (was_checked && !RadioGroupHasOtherChecked(*document, element)) {
      if (RadioGroup* group = GetRadioGroups(*document).GroupOf(element))
        RadioGroupSetHasChecked(document, *group, false);
      else
        group_has_checked_ = false;
    }
  }
  if (was_checked != checked) FormValueRestyle(document, element);
}

void FormValueRadioCheck::SaveCheckedState(HtmlElement& element) { saved_checked_ = IsChecked(element); }

void FormValueRadioCheck::RestoreCheckedState(HtmlElement& element) { SetChecked(element, saved_checked_, nullptr); }

bool FormValueRadioCheck::DiffersFromSavedState(const HtmlElement& element) const {
  return saved_checked_ != IsChecked(element);
}

void FormValueRadioCheck::RestoreDefault(HtmlElement& element) {
  SetChecked(element, element.HasAttr(HtmlAttr::Checked), nullptr);
}

void FormValueRadioCheck::WriteToWidget(FormObject& object) {
  object.SetFormWidgetValue(checked_ ? u"true" : u"false");
}

void FormValueRadioCheck::ReadFromWidget(const FormObject& object) { checked_ = object.GetWidget().GetValue() != 0; }

}  // namespace torvi
