// The values of form controls: the choice of the kind, their form pseudo-classes and a form reset.

#include "forms/form_values.h"

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "forms/validation/form_validation.h"
#include "forms/values/form_value_attribute.h"
#include "forms/values/form_value_date_time.h"
#include "forms/values/form_value_keygen.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_number.h"
#include "forms/values/form_value_output.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/values/form_value_text.h"

namespace torvi {
namespace {

using enum ElementType;

/// The flags of PseudoClass::Default to PseudoClass::Indeterminate, which the selector matcher tests.
enum class FormState : uint32_t {
  // Each state is a bit of its own, from bit 12 to bit 24, so one number can hold several. Valid,
  // Optional, ReadWrite and Enabled together give 0x4000 + 0x40000 + 0x100000 + 0x200000 =
  // 0x344000.
  Default = 0x1000,
  Invalid = 0x2000,
  Valid = 0x4000,
  InRange = 0x8000,
  OutOfRange = 0x10000,
  Required = 0x20000,
  Optional = 0x40000,
  ReadOnly = 0x80000,
  ReadWrite = 0x100000,
  Enabled = 0x200000,
  Disabled = 0x400000,
  Checked = 0x800000,
  Indeterminate = 0x1000000,
};
using FormStates = Flags<FormState>;

/// Whether :required and :optional apply to the control.
bool CanBeRequired(const HtmlElement& element) {
  if (element.IsMatchingType(Textarea)) return true;
  return element.IsMatchingType(Input) && !ElementIsFormButton(element) && element.GetInputType() != InputType::Image;
}

/// Whether the readonly attribute applies to the control; every other control is read-write.
bool CanBeReadOnly(const HtmlElement& element) {
  using enum InputType;
  return element.IsMatchingType(Textarea) || ElementIsInput(element, {Text, Password, Url, Date, Week, Time, Email,
                                                                      Number, Month, DateTime, DateTimeLocal});
}

std::unique_ptr<FormValue> MakeValue(HtmlElement& element, DocumentParts* document) {
  // Form buttons must leave before the switches below, which have no case for BUTTON or for an
  // INPUT of type submit and would give null.
  if (ElementIsFormButton(element)) return std::make_unique<FormValueFromAttribute>();
  switch (element.html_type()) {
    case Select: return std::make_unique<FormValueList>();
    case Keygen: return std::make_unique<FormValueKeygen>();
    case Output: return std::make_unique<FormValueOutput>();
    case Textarea: return std::make_unique<FormValueTextArea>();
    case Input: break;
    default: return nullptr;
  }
  switch (const InputType type = element.GetInputType()) {
    case InputType::Text:
    case InputType::Image:
    case InputType::Password:
    case InputType::File:
    case InputType::Url:
    case InputType::Email: return FormValueText::Create(element, document);
    case InputType::Checkbox:
    case InputType::Radio: return FormValueRadioCheck::Create(element);
    case InputType::Hidden: return std::make_unique<FormValueFromAttribute>();
    case InputType::Date:
    case InputType::Week:
    case InputType::Time:
    case InputType::Month:
    case InputType::DateTime:
    case InputType::DateTimeLocal: return FormValueDateTime::Create(element, type);
    case InputType::Number:
    case InputType::Range: return FormValueNumber::Create(element);
    // An INPUT type without a case gets no value at all, so users of GetFormValue must expect
    // null.
    default: return nullptr;
  }
}

/// For a value that replaces another because its INPUT changed type.
void TakeOverState(HtmlElement& element, FormValue& value, const FormValue& old_value) {
  // The stored login mark is carried over first, whatever the two kinds are; the rest of the state
  // passes only between values of one kind.
  value.SetHasStoredLogin(old_value.HasStoredLogin());
  if (old_value.kind() == value.kind()) return value.TakeStateOf(old_value);
  // A field that a script hides keeps what it holds as the value that it sends.
  const bool becomes_hidden = element.IsMatchingType(Input) && element.GetInputType() == InputType::Hidden;
  // A hidden INPUT takes its value from the attribute, as MakeValue shows, so the text has to be
  // written there to survive. A text field holding "abc" becomes a hidden one with value="abc".
  // Other changes of kind, such as text to check box, carry over only the login mark.
  if (becomes_hidden && old_value.kind() == FormValueKind::Text)
    element.SetAttr(HtmlAttr::Value, AttrValue::Text(static_cast<const FormValueText&>(old_value).CopyText()));
}

}  // namespace

uint32_t FormValuePseudoClassFlags(DocumentParts* document, const HtmlElement& element, const FormValue& value) {
  FormStates states;
  // Null for every other kind, so the tests of check below also keep other controls out of the
  // checked states.
  const auto* check =
      value.kind() == FormValueKind::RadioCheck ? static_cast<const FormValueRadioCheck*>(&value) : nullptr;
  // For a check box or radio button this follows the checked attribute, not the current state: one
  // that the user has unchecked still counts as default.
  if (element.IsDefaultButton(document) || (check && element.HasAttr(HtmlAttr::Checked))) states |= FormState::Default;

  const ValidityFlags validity = FormGetValidity(document, element);
  states |= validity.IsEmpty() ? FormState::Valid : FormState::Invalid;
  if (value.kind() == FormValueKind::DateTime || value.kind() == FormValueKind::Number) {
    // Only the two range flags matter here. A number that is invalid for another reason is Invalid
    // and InRange at once.
    const bool out = validity.Has({Validity::RangeUnderflow, Validity::RangeOverflow});
    states |= out ? FormState::OutOfRange : FormState::InRange;
  }
  // A control to which required does not apply, such as a SELECT or a button, gets neither flag.
  if (CanBeRequired(element)) states |= element.HasAttr(HtmlAttr::Required) ? FormState::Required : FormState::Optional;
  // A check box with a readonly attribute still counts as ReadWrite, because the attribute has no
  // meaning for it.
  const bool read_only = CanBeReadOnly(element) && element.HasAttr(HtmlAttr::Readonly);
  states |= read_only ? FormState::ReadOnly : FormState::ReadWrite;
  if (!element.IsMatchingType(Output))
    states |= element.IsDisabled(document) ? FormState::Disabled : FormState::Enabled;
  if (check && check->IsChecked(element)) states |= FormState::Checked;
  // Depends on the whole group: while no radio button of it is checked, each one is indeterminate.
  // A check box never gets this flag here.
  if (check && ElementIsInput(element, {InputType::Radio}) && !check->GroupHasChecked())
    states |= FormState::Indeterminate;
  return states.ToBits();
}

void FormValueRestyle(DocumentParts* document, HtmlElement& element) {
  FormValue* value = element.GetFormValue();
  if (!value) return;
  // The old flags must be read before the refresh, which overwrites them, or no difference could
  // be seen below.
  const uint32_t old_flags = value->GetPseudoClassFlags();
  value->RefreshPseudoClassFlags(document, element);
  LogicalDocument* tree = DocumentContext(document).logical_document;
  TreeLayout* layout = tree ? tree->tree_layout() : nullptr;
  // The new flags are stored in any case, but layout hears of them only when they differ, which
  // saves restyling for nothing.
  if (layout && value->GetPseudoClassFlags() != old_flags)
    layout->UpdatePseudoClasses(element, PseudoClassChange::FormStates);
}

std::unique_ptr<FormValue> FormValueFactory(HtmlElement& element, DocumentParts* document, const FormValue* replaced) {
  std::unique_ptr<FormValue> value = MakeValue(element, document);
  // The old value is only read, but it must still be alive during this call.
  if (value && replaced) TakeOverState(element, *value, *replaced);
  return value;
}

/// Every control of the form goes back to its default, and then every one hears of the change, even when none changed.
/// The controls are listed first, as an OUTPUT gets new content on the way.
void FormReset(DocumentParts& document, HtmlElement& form, EsThread* thread) {
  std::vector<HtmlElement*> controls;
  // OBJECT is left out, so it is neither reset nor restyled here.
  FormControlIterator iterator(&document, form, {.include_output = true});
  while (HtmlElement* control = iterator.Next()) controls.push_back(control);
  for (HtmlElement* control : controls) {
    FormValue* value = control->GetFormValue();
    if (!value) continue;
    // An OUTPUT has a reset of its own that needs the document, and the kind makes the cast valid.
    if (value->kind() == FormValueKind::Output)
      static_cast<FormValueOutput*>(value)->ResetOutput(*control, &document);
    else
      value->ResetToDefault(*control);
    // Comes after the reset, since the flags are computed from the value that the control now has.
    FormValueRestyle(&document, *control);
  }
  // Sent once, after the loop, so that handlers find every control already reset and not a
  // half-reset form.
  FormDispatchFormChange(document, form, thread);
}

}  // namespace torvi
