/*
 * Connects the element tree to the form code: a call arrives with an element and goes on to its
 * value object, its widget or a free function of the forms. A control can have a value without a
 * widget, so the two are looked up separately, and the widget calls do nothing when there is none.
 * Radio buttons are also kept in a registry, which the insertion, removal and attribute hooks keep
 * in step with the tree. Changed attributes reach a value only while it is still at its default,
 * whereas a changed type replaces the value object itself.
 */
#include "forms/forms_module.h"

#include "document/document_context.h"
#include "document/document_rendering.h"
#include "document/element_event.h"
#include "document/html_element.h"
#include "document/tree/form_control_kinds.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/form_values.h"
#include "forms/submission/form_submission.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"

namespace torvi {
namespace {

using enum ElementType;

/// The value of a check box or radio button; null for any other element.
FormValueRadioCheck* CheckValueOf(const HtmlElement& element) {
  // The cast is unchecked: it holds only as long as these two input types are given this class of
  // value.
  return ElementIsInput(element, {InputType::Checkbox, InputType::Radio})
             ? static_cast<FormValueRadioCheck*>(element.GetFormValue())
             : nullptr;
}

// Null both for an element without a value and for a value of another class, so callers need only
// one test.
FormValueList* ListValueOf(const HtmlElement& select) { return dynamic_cast<FormValueList*>(select.GetFormValue()); }

/// Whether the attribute puts a radio button in its group.
bool AffectsRadioGroup(const HtmlElement& element, HtmlAttr attr) {
  // The type is tested as it is at the time of the call. An input that turns from text into radio
  // gives false before the change and true after it, so it is added to a group without first being
  // removed from one.
  return (attr == HtmlAttr::Name || attr == HtmlAttr::Type || attr == HtmlAttr::Form) &&
         ElementIsInput(element, {InputType::Radio});
}

/// The types whose value attribute is not a text that the user edits. A page must never choose a file for the user.
bool IgnoresValueAttribute(InputType type) {
  // The range test depends on the order in which InputType declares its members: a type placed
  // between Checkbox and Image is ignored here as well.
  return (type >= InputType::Checkbox && type <= InputType::Image) || type == InputType::PushButton ||
         type == InputType::File || IsRepetitionButton(type);
}

// A synthetic click also reports its change at once, but it does not count as the user's act.
FormChange ChangeOfClick(const ElementEvent& click) {
  return {.fire_change_event = true, .by_user = !click.synthetic, .thread = click.thread};
}

}  // namespace

std::unique_ptr<FormValue> FormsModule::CreateValue(HtmlElement& element, DocumentParts* document,
                                                    const FormValue* replaced) {
  return FormValueFactory(element, document, replaced);
}

uint32_t FormsModule::ComputePseudoClassFlags(DocumentParts* document, const HtmlElement& element,
                                              const FormValue& value) {
  return FormValuePseudoClassFlags(document, element, value);
}

void FormsModule::SettleSelection(HtmlElement& select) {
  if (FormValueList* list = ListValueOf(select)) list->ApplySelection(select, false);
}

/// So a drop-down again holds one selected option, the last.
void FormsModule::OptionInserted(HtmlElement& option) {
  // An option that comes in unselected cannot add a second selection, so the search for its SELECT
  // is spared.
  if (!FormValueList::OptionSelectedness(option)) return;
  HtmlElement* select = option.FindAncestor(Select);
  // Nothing is settled while the SELECT is still open, since more options may follow.
  if (select && select->IsClosed()) SettleSelection(*select);
}

std::vector<int> FormsModule::GetSelectedIndexes(const HtmlElement& select) {
  const FormValueList* list = ListValueOf(select);
  // An element without a list value gives the same empty result as a list with nothing selected.
  return list ? list->GetSelectedIndexes(select) : std::vector<int>();
}

void FormsModule::SelectOnly(HtmlElement& select, const std::vector<int>& indexes) {
  // An empty set of indexes leaves the selection as it stands instead of clearing it.
  FormValueList* list = indexes.empty() ? nullptr : ListValueOf(select);
  if (!list) return;
  // Clearing comes first, so that options outside `indexes` do not stay selected: with option 0
  // selected and indexes 1 and 3, option 0 is dropped. An index that cannot be selected does not
  // stop the ones after it.
  list->DeselectAll(select);
  for (int index : indexes) IgnoreStatus(list->SelectIndex(select, index, true));
}

void FormsModule::ElementInserted(DocumentParts& document, HtmlElement& element) {
  if (element.IsAnyOf(Form, Select, Datalist) && element.HasAttr(HtmlAttr::Data))
    FormSeedFromDataAttribute(document, element);
  // Radio buttons elsewhere in the document can name a form by its id before the form exists, so
  // the form gathers them when it arrives.
  if (element.IsMatchingType(Form) && element.HasAttr(HtmlAttr::Id))
    RadioGroupRegistry::AddRadiosForForm(document, element);
  // A radio read ahead of a waiting script joins its group once the script has run, lest it uncheck what the script
  // is still to see checked.
  if (ElementIsInput(element, {InputType::Radio}) && element.insertion_kind() != InsertionKind::Provisional)
    RadioGroupRegistry::AddRadio(document, element);
  // Comes after the radio button has joined its group, because joining can change what is checked
  // and so the pseudo-classes.
  if (FormValue* value = element.GetFormValue()) value->RefreshPseudoClassFlags(&document, element);
}

void FormsModule::ElementRemoved(DocumentParts& document, HtmlElement& element) {
  // This can also be reached by a radio button that insertion left out as provisional, so the
  // registry has to accept one that it does not hold.
  if (ElementIsInput(element, {InputType::Radio})) RadioGroupRegistry::RemoveRadio(document, element);
  if (element.IsMatchingType(Form)) RadioGroupRegistry::RemoveForm(document, element);
}

void FormsModule::ElementEnded(DocumentParts& document, HtmlElement& element) {
  // A SELECT or DATALIST with a data attribute is handled twice, at insertion and again here once
  // its content is complete; a FORM is seeded at insertion only.
  if (element.IsAnyOf(Select, Datalist) && element.HasAttr(HtmlAttr::Data)) FormSeedStart(document, element);
  if (element.HasAttr(HtmlAttr::Repeat) && ElementIsRepetitionTemplate(element)) ApplyRepeatStart(document, element);
}

void FormsModule::AttributeChanging(DocumentParts& document, HtmlElement& element, HtmlAttr attr) {
  // When a name goes from "a" to "b", the button has to leave group "a" now, while the element
  // still carries the attributes that put it there.
  if (AffectsRadioGroup(element, attr)) RadioGroupRegistry::RemoveRadio(document, element);
  if (attr == HtmlAttr::Id && element.IsMatchingType(Form)) RadioGroupRegistry::RemoveForm(document, element);
}

void FormsModule::AttributeChanged(DocumentParts& document, HtmlElement& element, HtmlAttr attr) {
  if (AffectsRadioGroup(element, attr)) RadioGroupRegistry::AddRadio(document, element);
  // A form with a new id gathers the radio buttons that name it, just as a newly inserted form
  // does.
  if (attr == HtmlAttr::Id && element.IsMatchingType(Form)) RadioGroupRegistry::AddRadiosForForm(document, element);
}

void FormsModule::InputAttributeChanged(DocumentParts* document, HtmlElement& input, HtmlAttr attr) {
  // In the type branch this reference serves last as the source that the factory reads;
  // SetFormValue then puts the new value in its place, so it must not be used after that.
  FormValue& value = *input.GetFormValue();
  if (attr == HtmlAttr::Type) {
    // The layout box was made for the old type, so it goes while the old value is still in place.
    input.DetachLayoutBox(document);
    input.SetFormValue(FormValueFactory(input, document, &value));
  } else if (attr == HtmlAttr::Value && InputTypeIsButton(input.GetInputType())) {
    // A button's value attribute is its label: the widget shows the new one, or the type's own label once it is gone.
    if (FormObject* object = value.bound_object()) object->SetFormWidgetValue(input.GetTextAttr(HtmlAttr::Value));
  } else if (attr == HtmlAttr::Value && !IgnoresValueAttribute(input.GetInputType())) {
    // The attribute is only the default: once the user or a script has changed the value, it stays until a reset.
    if (!value.IsChanged()) IgnoreStatus(value.SetValueText(input, input.GetTextAttr(HtmlAttr::Value)));
  } else if (FormValueRadioCheck* check = attr == HtmlAttr::Checked ? CheckValueOf(input) : nullptr) {
    // Likewise the checked attribute is only the default state.
    if (!value.IsChanged()) check->SetChecked(input, input.GetBoolAttr(HtmlAttr::Checked), document);
  }
}

void FormsModule::ControlAttributeChanged(DocumentParts* document, HtmlElement& control, HtmlAttr attr,
                                          bool on_control) {
  FormObject* object = control.GetFormObject();
  if (!object) return;
  // IsDisabled is asked rather than the attribute, since the change may have come from another
  // element than the control.
  if (attr == HtmlAttr::Disabled) object->SetEnabled(!control.IsDisabled(document));
  if (attr == HtmlAttr::Readonly) object->SetReadOnly(control.GetBoolAttr(HtmlAttr::Readonly));
  // These limits count only when they are set on the control itself, while the two states above
  // are refreshed wherever the change came from.
  const bool limits_widget =
      attr == HtmlAttr::Min || attr == HtmlAttr::Max || attr == HtmlAttr::Step || attr == HtmlAttr::Maxlength;
  if (limits_widget && on_control) object->Configure();
}

HtmlElement* FormsModule::FindFormOf(DocumentParts* document, const HtmlElement& control) {
  return FindFormOfElement(document, control);
}

bool FormsModule::IsDefaultButton(DocumentParts& document, const HtmlElement& button) {
  const DocumentFormMarks& marks = DocumentContext(&document).forms->GetMarks();
  // A marked default button decides alone: while there is one, a focused button does not count as
  // the default.
  if (marks.default_button) return marks.default_button == &button;
  // The first test matters: without it, a button that has no widget would match when nothing is
  // focused, as both pointers would be null.
  return marks.focused_form_object && marks.focused_form_object == button.GetFormObject() &&
         ElementIsFormButton(button);
}

bool FormsModule::IsRepetitionButtonDisabled(DocumentParts* document, const HtmlElement& button) {
  return RepetitionButtonDisabled(document, button);
}

void FormsModule::OnMouseDown(const HtmlElement& control, const PointerEvent& event) {
  if (FormObject* object = control.GetFormObject()) object->OnMouseDown(event);
}

void FormsModule::OnMouseMove(const HtmlElement& control, const PointerEvent& event) {
  if (FormObject* object = control.GetFormObject()) object->OnMouseMove(event);
}

void FormsModule::OnSetCursor(const HtmlElement& control, Point position) {
  if (FormObject* object = control.GetFormObject()) object->OnSetCursor(position);
}

void FormsModule::OnMouseUp(const HtmlElement& control, const PointerEvent& event) {
  if (FormObject* object = control.GetFormObject()) object->OnMouseUp(event);
}

bool FormsModule::OnMouseWheel(const HtmlElement& control, int delta, bool vertical) {
  FormObject* object = control.GetFormObject();
  return object && object->OnMouseWheel(delta, vertical);
}

// A prevented click puts the saved state back. Otherwise a change is reported only if the state
// differs from the saved one: clicking a radio button that was already checked leaves it checked
// and reports nothing.
void FormsModule::SettleCheckedState(DocumentParts& document, HtmlElement& control, const ElementEvent& click) {
  FormValueRadioCheck* value = CheckValueOf(control);
  if (value && click.prevented)
    value->RestoreCheckedState(control);
  else if (value && value->DiffersFromSavedState(control))
    FormValueChanged(document, control, ChangeOfClick(click));
}

void FormsModule::ClickFromLabel(DocumentParts& document, HtmlElement& control, const ElementEvent& click) {
  FormObject* object = control.GetFormObject();
  // Any control with a widget takes the focus; only check boxes and radio buttons go on to change
  // state.
  if (object) object->SetFocus(FocusReason::Mouse);
  if (FormValueRadioCheck* value = CheckValueOf(control); value && object) {
    // The widget carries out the click itself, so no change is reported from here.
    object->Click();
  } else if (value) {
    // Without a widget the value is set directly. A radio button becomes checked whatever it was
    // before, while a check box flips, so a checked one becomes unchecked.
    value->SetChecked(control, control.GetInputType() == InputType::Radio || !value->IsChecked(control), &document);
    FormValueChanged(document, control, ChangeOfClick(click));
  }
}

void FormsModule::SubmitWithCapture(DocumentParts& document, HtmlElement& form, HtmlElement& submitter, Point offset,
                                    KeyModifiers modifiers, EsThread* thread) {
  FormSubmitWithCapture(document, form, submitter, offset, modifiers, thread);
}

Url FormsModule::DescribeSubmission(DocumentParts& document, HtmlElement& form, HtmlElement& submitter) {
  // The submission lives only for this call and serves to work out the address.
  FormSubmission submission(DocumentContext(&document).rendering->GetUrl(), form, &submitter, {});
  Url address;
  // A failure is not passed on; the caller then gets the address as far as it was filled in, which
  // may be empty.
  IgnoreStatus(submission.DescribeRequestStatus(document, address));
  return address;
}

void FormsModule::SubmitFromElement(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset,
                                    KeyModifiers modifiers, EsThread* thread) {
  FormSubmitFromElement(document, form, submitter, offset, modifiers, thread);
}

void FormsModule::Reset(DocumentParts& document, HtmlElement& form, EsThread* thread) {
  FormReset(document, form, thread);
}

Status FormsModule::ShowValidationError(DocumentParts& document, HtmlElement& control) {
  return FormShowValidationError(document, control);
}

void FormsModule::DispatchFormEvent(DocumentParts& document, HtmlElement& control, bool change, EsThread* thread) {
  // The owner found need not be a FORM, so its type is tested before it gets an event. A control
  // without a form dispatches nothing.
  if (HtmlElement* form = FindFormOfElement(&document, control); form && form->IsMatchingType(Form))
    (change ? FormDispatchFormChange : FormDispatchFormInput)(document, *form, thread);
}

Status FormsModule::ActivateRepetitionButton(DocumentParts& document, HtmlElement& button) {
  // The leading scope is needed: the bare name would find this method, which takes the same
  // arguments, and it would call itself without end.
  return ::torvi::ActivateRepetitionButton(document, button);
}

}  // namespace torvi
